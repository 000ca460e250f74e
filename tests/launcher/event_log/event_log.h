// The one log that the scripted engine framework and the in-process tests write into, in the order
// things happen: messages received, claims, releases and autoreleases, and the test's own marks.
// Lives in a shared library of its own so that the framework (loaded as a bundle) and the test
// executable see the same log and the same scenario.
#pragma once

#include "export.h"

#include <cstddef>
#include <string>
#include <vector>

namespace launcher_test {

struct Event {
    enum class Kind { Message, Retain, Release, Autorelease, Mark };

    Kind kind = Kind::Mark;
    const void *receiver = nullptr;
    std::string receiverDescription; // taken when recorded: the receiver may be gone when the log is read
    std::string name;                // the selector, or the text of a mark
    bool hasArgument = false;        // nil is an argument too
    const void *argument = nullptr;
    std::string argumentDescription;
    long number = 0;                 // an integer argument (the argument count)
    const void *answer = nullptr;    // filled in when the method returns
};

// Recording is off until a test turns it on, so that set-up and tear-down leave no trace.
LAUNCHER_TEST_EXPORT void startRecording();
LAUNCHER_TEST_EXPORT void stopRecording();
LAUNCHER_TEST_EXPORT bool isRecording();

// Appends an event when recording; answers its index (or npos) for setAnswer.
LAUNCHER_TEST_EXPORT std::size_t record(Event event);
LAUNCHER_TEST_EXPORT void setAnswer(std::size_t index, const void *answer);
LAUNCHER_TEST_EXPORT void mark(const std::string &text);

LAUNCHER_TEST_EXPORT const std::vector<Event> &recordedEvents();
LAUNCHER_TEST_EXPORT void clearEvents();

inline constexpr std::size_t notRecorded = static_cast<std::size_t>(-1);

} // namespace launcher_test
