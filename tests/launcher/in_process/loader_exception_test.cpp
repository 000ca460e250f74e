// An exception out of any message the loader sends: it releases what it holds at that moment, newest
// first, nothing twice, and the exception reaches the caller as the very object that was thrown.
#include "expected_sequences.h"
#include "launch_fixture.h"
#include "load_engine_framework.h"
#include "scripted_failure.h"

#include <optional>
#include <ostream>

namespace launcher_test {
namespace {

// One message the scripted engine raises from. lastLineSent is where the normal path is cut, and
// released holds the releases expected after that cut, newest claim first.
struct RaisingCase {
    const char *message;
    std::string lastLineSent; // the line of the normal path that sends it
    std::vector<std::string> released;
    // Only the load case sets NO, because load is sent only after isLoaded answers NO.
    std::optional<BOOL> isLoaded = std::nullopt;
};

const std::vector<std::string> bundleThenFrameworkPath = {"release framework bundle", "release framework path"};
const std::vector<std::string> instanceThenBundleThenFrameworkPath = {"release instance", "release framework bundle",
                                                                      "release framework path"};

// Shown by name when a case fails.
void PrintTo(const RaisingCase &row, std::ostream *out) { *out << row.message; }

// The released lists grow as the loader takes claims: a raise in bundleWithPath: releases only the
// framework path, while the bundle it never got is not released.
const RaisingCase raisingCases[] = {
    {"mainBundle", "NSBundle mainBundle", {}},
    {"bundlePath", "main bundle bundlePath", {"release main bundle"}},
    {"stringByAppendingString:", "bundle path stringByAppendingString: " + frameworkSuffixArgument,
     {"release bundle path"}},
    {"bundleWithPath:", "NSBundle bundleWithPath: framework path", {"release framework path"}},
    {"isLoaded", "framework bundle isLoaded", bundleThenFrameworkPath},
    {"load", "framework bundle load", bundleThenFrameworkPath, NO},
    {"principalClass", "framework bundle principalClass", bundleThenFrameworkPath},
    {"getInstance", "principal class getInstance", bundleThenFrameworkPath},
    {"appController", "instance appController", instanceThenBundleThenFrameworkPath},
    {"setExecuteHeader:", "instance setExecuteHeader: executable header", instanceThenBundleThenFrameworkPath},
};

class LoaderException : public LaunchTest, public ::testing::WithParamInterface<RaisingCase> {};

TEST_P(LoaderException, ReleasesWhatIsHeldAndPassesTheExceptionOn)
{
    const RaisingCase &row = GetParam();
    platformScript().isLoaded = row.isLoaded;
    engineScenario().throwingMessage = row.message;
    // Read before the launch, because the fixture already holds a reference; the launch must leave
    // the count exactly as it found it.
    const std::size_t instanceCount = retainCountOf(instance());

    // The pool is popped after the Recording scope has ended, so whatever it drains stays out of
    // the expected lines.
    TestPool pool;
    try {
        Recording recording;
        loadEngineFramework();
        ADD_FAILURE() << "the loader returned";
    } catch (const ScriptedFailure &failure) {
        EXPECT_EQ(failure.message(), row.message);
        // Fails if the exception was caught and thrown again as a copy on its way out.
        EXPECT_TRUE(failure.isTheObjectThrown()) << "a copy arrived, not the exception thrown";
    } catch (...) {
        ADD_FAILURE() << "another exception arrived";
    }
    pool.pop();

    // For the load case the expected path gains "framework bundle load" after isLoaded, so upTo
    // can find its cut line there.
    const auto normalPath = row.isLoaded == NO ? loadingTheFramework(loaderNormalPath) : loaderNormalPath;
    // For "bundlePath": the lines up to "main bundle bundlePath", then "release main bundle".
    EXPECT_EQ(recordedLines(), joined(upTo(normalPath, row.lastLineSent), row.released));
    EXPECT_EQ(retainCountOf(instance()), instanceCount);
}

// Colons are stripped because test names must be identifiers, so "setExecuteHeader:" becomes
// "setExecuteHeader".
INSTANTIATE_TEST_SUITE_P(Launch, LoaderException, ::testing::ValuesIn(raisingCases), [](const auto &info) {
    std::string name = info.param.message;
    std::erase(name, ':');
    return name;
});

} // namespace
} // namespace launcher_test
