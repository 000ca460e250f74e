/*
 * SetUp clears the log and the engine scenario, puts the recorders in place and makes a scripted
 * engine instance; TearDown stops recording and releases what the fixture owns. The helpers render
 * the log with the executable header already named, count references by sending retainCount, and
 * build expected tables by cutting them with upTo and appending with joined.
 */
#include "launch_fixture.h"

#include "object_description.h"

#include <mach-o/ldsyms.h>
#include <objc/message.h>
#include <objc/objc-arc.h>
#include <objc/runtime.h>

#include <algorithm>
#include <utility>

namespace launcher_test {
namespace {

id sendNew(const char *className)
{
    return reinterpret_cast<id (*)(id, SEL)>(objc_msgSend)(reinterpret_cast<id>(objc_getClass(className)),
                                                          sel_registerName("new"));
}

} // namespace

void LaunchTest::SetUp()
{
    clearEvents();
    engineScenario() = {};
    recorders_.emplace();
    instance_ = sendNew("ScriptedEngine");
    ASSERT_NE(instance_, nil) << "the scripted engine framework is not loaded";
    engineScenario().instance = instance_;
}

void LaunchTest::TearDown()
{
    // Recording stops first, so the fixture's own releases below never reach the log.
    stopRecording();
    engineScenario() = {};
    // Either may still be nil; releasing nil does nothing.
    objc_release(applicationController_);
    objc_release(instance_);
    recorders_.reset();
    clearEvents();
}

void LaunchTest::giveApplicationController()
{
    applicationController_ = sendNew("NSObject");
    engineScenario().appController = applicationController_;
}

std::vector<std::string> LaunchTest::recordedLines(PointerNames names) const
{
    // emplace leaves a name the test already gave this address unchanged.
    names.emplace(&_mh_execute_header, "executable header");
    return render(recordedEvents(), std::move(names));
}

std::size_t LaunchTest::retainCountOf(id object)
{
    return reinterpret_cast<std::size_t (*)(id, SEL)>(objc_msgSend)(object, sel_registerName("retainCount"));
}

std::string LaunchTest::mainBundlePath() { return textOf(originalBundlePath(originalMainBundle())); }

std::string LaunchTest::frameworkBundlePath() { return mainBundlePath() + "/Frameworks/EngineFramework.framework"; }

TestPool::TestPool() : token_(objc_autoreleasePoolPush()) {}

void TestPool::pop()
{
    // The token is cleared on the first pop, so the destructor after an explicit pop does nothing.
    if (token_ != nullptr)
        objc_autoreleasePoolPop(std::exchange(token_, nullptr));
}

id stringWithText(const std::string &text)
{
    return reinterpret_cast<id (*)(id, SEL, const char *)>(objc_msgSend)(
        reinterpret_cast<id>(objc_getClass("NSString")), sel_registerName("stringWithUTF8String:"), text.c_str());
}

std::vector<std::string> upTo(const std::vector<std::string> &lines, const std::string &last)
{
    const auto found = std::find(lines.begin(), lines.end(), last);
    if (found == lines.end()) {
        // The whole table is still returned, so the comparison runs and shows the difference.
        ADD_FAILURE() << "no line \"" << last << "\" to cut at";
        return lines;
    }
    // For example, cutting {"a", "b", "c"} at "b" gives {"a", "b"}.
    return {lines.begin(), found + 1};
}

std::vector<std::string> joined(std::vector<std::string> first, const std::vector<std::string> &second)
{
    // first is a by-value copy, so the caller's table stays untouched.
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

} // namespace launcher_test
