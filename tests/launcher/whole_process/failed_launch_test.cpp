// Launches that do not reach a main loop, or do not come back from one, run as a person would run them.
#include "child_process.h"
#include "test_bundles.h"

#include <gtest/gtest.h>

#include <csignal>

namespace launcher_test {
namespace {

using namespace test_support;

// The framework is a required library: the dynamic loader stops the process before main, and says
// which library it could not find.
TEST(FailedLaunch, WithoutTheFrameworkTheDynamicLoaderStopsTheProcess)
{
    const std::string game = gameIn("NoEngineFramework");
    const ProcessResult result = runProgram(game, {game});

    ASSERT_TRUE(result.exitStatus.has_value()) << "ended by signal " << result.signal.value_or(0);
    EXPECT_NE(result.exitStatus, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("EngineFramework"), std::string::npos) << result.err;
}

class NoInstance : public ::testing::TestWithParam<const char *> {};

// No main loop runs; the launcher says in one line that the engine could not be started and where it
// looked for it, and ends with status 1.
TEST_P(NoInstance, RunsNoMainLoopAndSaysWhereItLookedInOneLine)
{
    const std::string game = gameIn(GetParam());
    const ProcessResult result = runProgram(game, {game, "an argument"});

    EXPECT_EQ(result.exitStatus, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(linesOf(result.err).size(), 1u) << result.err;
    EXPECT_TRUE(result.err.ends_with('\n')) << result.err;
    EXPECT_NE(result.err.find(frameworkPathIn(GetParam())), std::string::npos) << result.err;
}

INSTANTIATE_TEST_SUITE_P(FailedLaunch, NoInstance,
                         ::testing::Values("NoPrincipalClass", // Info.plist without NSPrincipalClass
                                           "NilInstance"),     // +getInstance answers nil
                         [](const auto &info) { return std::string(info.param); });

// Nothing catches an exception out of the main loop: the process ends as with any uncaught exception.
TEST(FailedLaunch, AnExceptionOutOfTheMainLoopEndsTheProcessAbnormally)
{
    const std::string game = gameIn("MainLoopThrows");
    const ProcessResult result = runProgram(game, {game});

    EXPECT_EQ(result.signal, SIGABRT);
    EXPECT_EQ(result.out, "main loop started\n");
    EXPECT_NE(result.err.find("the engine's main loop failed"), std::string::npos) << result.err;
}

} // namespace
} // namespace launcher_test
