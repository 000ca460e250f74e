// The demo bundle, run as a person would run it: the engine's main loop runs with the arguments given
// and the executable's own image header, and the launcher itself says nothing.
#include "child_process.h"
#include "test_bundles.h"

#include <gtest/gtest.h>

namespace launcher_test {
namespace {

using namespace test_support;

TEST(DemoBundle, RunsTheEngineMainLoopAndSaysNothingItself)
{
    const std::string game = gameIn("Game");
    const ProcessResult result = runProgram(game, {game, "--level", "two words"});

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(linesOf(result.out), (std::vector<std::string>{
                                       "EngineFramework: main loop started with 3 arguments",
                                       "  argv[0] = \"" + game + "\"",
                                       "  argv[1] = \"--level\"",
                                       "  argv[2] = \"two words\"",
                                       "  image header: the executable's own ELF header",
                                       "EngineFramework: main loop finished",
                                   }));
}

} // namespace
} // namespace launcher_test
