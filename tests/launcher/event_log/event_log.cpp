/*
 * Keeps events in one function-local vector, but only while recording is on.
 */
#include "event_log.h"

#include <utility>

namespace launcher_test {
namespace {

bool recording = false;

std::vector<Event> &events()
{
    // Built on first use, so it exists whenever any caller first reaches it.
    static std::vector<Event> log;
    return log;
}

} // namespace

void startRecording() { recording = true; }
void stopRecording() { recording = false; }
bool isRecording() { return recording; }

std::size_t record(Event event)
{
    // When recording is off, notRecorded comes back; setAnswer ignores it because it is never
    // below the log's size.
    if (!recording)
        return notRecorded;
    events().push_back(std::move(event));
    // This is the index of the event just appended, for a later setAnswer.
    return events().size() - 1;
}

void setAnswer(std::size_t index, const void *answer)
{
    if (index < events().size())
        events()[index].answer = answer;
}

void mark(const std::string &text)
{
    Event event;
    event.kind = Event::Kind::Mark;
    event.name = text;
    record(std::move(event));
}

const std::vector<Event> &recordedEvents() { return events(); }

void clearEvents() { events().clear(); }

} // namespace launcher_test
