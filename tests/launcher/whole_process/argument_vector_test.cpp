// The engine's main loop receives the process's own argument vector, not a copy, with every string as
// the kernel laid it out, whatever bytes it holds. The ArgumentProbe bundle's engine reports what it
// received (argument_report.h).
#include "argument_report.h"
#include "child_process.h"
#include "test_bundles.h"

#include <gtest/gtest.h>

namespace launcher_test {
namespace {

using namespace test_support;

const std::string ownImageHeaderLine = "image header: the executable's own";

std::vector<std::string> reportOf(const std::vector<std::string> &arguments)
{
    std::vector<std::string> lines{"argc " + std::to_string(arguments.size())};
    for (std::size_t index = 0; index < arguments.size(); ++index)
        lines.push_back("argv[" + std::to_string(index) + "] " + hexOf(arguments[index]));
    lines.push_back(ownVectorLine);
    return lines;
}

TEST(ArgumentVector, ManyArgumentsWithAnyBytesArriveAsGiven)
{
    const std::string game = gameIn("ArgumentProbe");
    std::vector<std::string> arguments = {
        game,
        "",
        " ",
        "two words",
        "line\nbreak",
        "\r\n",
        "tab\there",
        "\xff\xfe not UTF-8 \xc3",
        "\x01\x7f",
        "caf\xc3\xa9",
        "-",
        "--",
        "--level=2",
        "%s%n%p",
        "back\\slash \"quoted\" 'single'",
        std::string(8192, 'x'),
    };
    for (int index = 0; index < 300; ++index)
        arguments.push_back("argument " + std::to_string(index));

    const ProcessResult result = runProgram(game, arguments);

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "");
    std::vector<std::string> expected = reportOf(arguments);
    expected.push_back(ownImageHeaderLine);
    EXPECT_EQ(linesOf(result.out), expected);
}

// Started with no arguments at all the engine gets what the kernel makes of that (since Linux 5.18 one
// empty argument; before, none), which is what a plain program started the same way gets. Under an
// emulator the program's own path is argv[0], for each program its own.
TEST(ArgumentVector, AnEmptyVectorArrivesAsTheKernelGivesIt)
{
    const std::string echo = LAUNCHER_ARGUMENT_ECHO;
    const std::string game = gameIn("ArgumentProbe");
    const ProcessResult plain = runProgram(echo, {});
    ASSERT_EQ(plain.exitStatus, 0) << plain.err;
    std::vector<std::string> given = linesOf(plain.out);
    ASSERT_FALSE(given.empty());
    SCOPED_TRACE("a plain program got: " + given.front());
    EXPECT_EQ(given.back(), ownVectorLine);

    const ProcessResult result = runProgram(game, {});

    EXPECT_EQ(result.exitStatus, 0);
    EXPECT_EQ(result.err, "");
    std::vector<std::string> expected = given;
    if (expected.size() > 1 && expected[1] == "argv[0] " + hexOf(echo))
        expected[1] = "argv[0] " + hexOf(game);
    expected.push_back(ownImageHeaderLine);
    EXPECT_EQ(linesOf(result.out), expected);
}

} // namespace
} // namespace launcher_test
