// A test of the launcher inside this process: the recorders in place, a fresh log, and a scripted
// engine instance owned by the test. Everything is put back afterwards, so the next test starts clean.
#pragma once

#include "event_log.h"
#include "log_rendering.h"
#include "platform_recorders.h"
#include "scenario.h"

#include <gtest/gtest.h>
#include <objc/objc.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace launcher_test {

class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Gives the instance an application controller (owned by the test) to answer -appController with.
    void giveApplicationController();

    // The log so far, rendered; the executable header by name, and whatever else the test names.
    std::vector<std::string> recordedLines(PointerNames names = {}) const;

    id instance() const { return instance_; }
    static std::size_t retainCountOf(id object);

    // The path of this test executable's bundle and of the scripted framework inside it.
    static std::string mainBundlePath();
    static std::string frameworkBundlePath();

private:
    std::optional<PlatformRecorders> recorders_;
    id instance_ = nil;
    id applicationController_ = nil;
};

// Turns recording on for one scope, and off again however the scope ends.
class Recording {
public:
    Recording() { startRecording(); }
    ~Recording() { stopRecording(); }
    Recording(const Recording &) = delete;
    Recording &operator=(const Recording &) = delete;
};

// An autorelease pool of the test's own, popped by pop() or at the latest when the test ends, so that an
// exception the test did not expect leaves no pool open for the next test.
class TestPool {
public:
    TestPool();
    ~TestPool() { pop(); }
    TestPool(const TestPool &) = delete;
    TestPool &operator=(const TestPool &) = delete;
    void pop();

private:
    void *token_;
};

// A string the pool of the caller holds: +stringWithUTF8String:.
id stringWithText(const std::string &text);

// The lines of `lines` up to and including the first equal to `last` (a failure when there is none).
std::vector<std::string> upTo(const std::vector<std::string> &lines, const std::string &last);

std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string> &second);

} // namespace launcher_test
