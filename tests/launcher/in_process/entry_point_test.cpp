// The program's entry point, compiled into this test under the name launcherMain: one pool around the
// whole launch, the loader called once and its answer claimed at once, the main-loop message with the
// very argument vector, the instance released before the pool is popped. An exception passes through
// unchanged, releases the instance when it comes out of the main loop, and leaves the pool alone.
//
// Every run opens the test's own pool around the entry point's, and +mainBundle autoreleases a sentinel
// into whatever pool is current when the loader starts: the entry point's. The sentinel's release shows
// when that pool is popped, before the entry point returns or only when the test pops its own pool.
#include "expected_sequences.h"
#include "launch_fixture.h"
#include "scripted_failure.h"

#include <objc/message.h>
#include <objc/objc-arc.h>
#include <objc/runtime.h>

#include <algorithm>
#include <ostream>

int launcherMain(int argc, char *argv[]);

namespace launcher_test {
namespace {

class EntryPoint : public LaunchTest {
protected:
    void SetUp() override
    {
        LaunchTest::SetUp();
        sentinel_ = reinterpret_cast<id (*)(id, SEL)>(objc_msgSend)(reinterpret_cast<id>(objc_getClass("NSObject")),
                                                                     sel_registerName("new"));
        platformScript().poolSentinel = sentinel_; // the pool that receives it owns it
    }

    void TearDown() override
    {
        objc_release(platformScript().poolSentinel); // still ours when no pool received it
        LaunchTest::TearDown();
    }

    std::vector<std::string> recordedLines() const
    {
        return LaunchTest::recordedLines({{argv_, "argv"}, {sentinel_, "pool sentinel"}});
    }

    char program_[16] = "LauncherTests";
    char argument_[16] = "--level=1";
    char *argv_[3] = {program_, argument_, nullptr};
    static constexpr int argc_ = 2;

private:
    id sentinel_ = nil;
};

const std::vector<std::string> mainLoopSent = {
    "retain instance",
    "instance runUIApplicationMainWithArgc:argv: 2 argv",
};

TEST_F(EntryPoint, RunsTheMainLoopThenReleasesThenPops)
{
    TestPool pool;
    int status = -1;
    {
        Recording recording;
        status = launcherMain(argc_, argv_);
        mark("entry point returned");
    }

    EXPECT_EQ(status, 0);
    EXPECT_EQ(recordedLines(), joined(joined(loaderNormalPath, mainLoopSent),
                                      {
                                          "release instance",       // the entry point's claim
                                          "release instance",       // the pool: the loader's autorelease
                                          "release framework path", // the pool: the platform's +0 answer
                                          "release pool sentinel",
                                          "-- entry point returned",
                                      }));
    EXPECT_EQ(retainCountOf(instance()), 1u);
}

// The message to nil runs no main loop; then the launcher says so on stderr and ends with status 1.
TEST_F(EntryPoint, WithoutAnInstanceRunsNoMainLoopAndReportsOneLine)
{
    engineScenario().instance = nil;
    TestPool pool;
    int status = -1;
    ::testing::internal::CaptureStderr();
    {
        Recording recording;
        status = launcherMain(argc_, argv_);
        mark("entry point returned");
    }
    const std::string said = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(status, 1);
    EXPECT_EQ(recordedLines(), joined(upTo(loaderNormalPath, "principal class getInstance"),
                                      {
                                          "release framework bundle",
                                          "release framework path",
                                          "release framework path", // the pool
                                          "release pool sentinel",
                                          "NSBundle mainBundle", // the report asks where it looked
                                          "main bundle bundlePath",
                                          "-- entry point returned",
                                      }));
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_TRUE(said.ends_with('\n')) << said;
    EXPECT_NE(said.find(frameworkBundlePath()), std::string::npos) << said;
}

struct RaisingCase {
    const char *message;
    std::vector<std::string> sentUpToTheRaise;
    std::vector<std::string> releasedByTheLauncher;
    std::vector<std::string> releasedByTheTestsPool;
};

// Shown by name when a case fails.
void PrintTo(const RaisingCase &row, std::ostream *out) { *out << row.message; }

const RaisingCase raisingCases[] = {
    {"mainBundle", {"NSBundle mainBundle"}, {}, {"release pool sentinel"}},
    {"getInstance",
     upTo(loaderNormalPath, "principal class getInstance"),
     {"release framework bundle", "release framework path"},
     {"release framework path", "release pool sentinel"}},
    {"setExecuteHeader:",
     upTo(loaderNormalPath, "instance setExecuteHeader: executable header"),
     {"release instance", "release framework bundle", "release framework path"},
     {"release framework path", "release pool sentinel"}},
    {"runUIApplicationMainWithArgc:argv:",
     joined(loaderNormalPath, mainLoopSent),
     {"release instance"},
     {"release instance", "release framework path", "release pool sentinel"}},
};

class EntryPointException : public EntryPoint, public ::testing::WithParamInterface<RaisingCase> {};

TEST_P(EntryPointException, PassesUnchangedAndLeavesThePoolToTheCaller)
{
    const RaisingCase &row = GetParam();
    engineScenario().throwingMessage = row.message;

    TestPool pool;
    try {
        Recording recording;
        launcherMain(argc_, argv_);
        ADD_FAILURE() << "the entry point returned";
    } catch (const ScriptedFailure &failure) {
        EXPECT_EQ(failure.message(), row.message);
        EXPECT_TRUE(failure.isTheObjectThrown()) << "a copy arrived, not the exception thrown";
    } catch (...) {
        ADD_FAILURE() << "another exception arrived";
    }
    {
        Recording recording;
        mark("test pops its pool");
        pool.pop();
    }

    EXPECT_EQ(recordedLines(), joined(joined(joined(row.sentUpToTheRaise, row.releasedByTheLauncher),
                                             {"-- test pops its pool"}),
                                      row.releasedByTheTestsPool));
    EXPECT_EQ(retainCountOf(instance()), 1u);
}

INSTANTIATE_TEST_SUITE_P(Launch, EntryPointException, ::testing::ValuesIn(raisingCases), [](const auto &info) {
    std::string name = info.param.message;
    std::erase(name, ':');
    return name;
});

} // namespace
} // namespace launcher_test
