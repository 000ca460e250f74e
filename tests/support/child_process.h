// Starts a program as a person would (a new process, this process's environment, no input) and collects
// what it wrote and how it ended. When BUNDLE_RUNNER is set, its words come first on the command line:
// an emulator such as qemu-user runs the program, and gives it its path as argv[0].
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace test_support
{

struct ProcessResult {
    std::optional<int> exitStatus; // set when the process exited
    std::optional<int> signal;     // set when a signal ended it
    bool killedAsHung = false;     // it outlived the hang guard and was killed
    std::string out;
    std::string err;
};

// argv is the program's whole argument vector, argv[0] included; it may be empty (no argv[0] at all).
// A process still running after hangGuard is killed, so a hang fails the test instead of stalling it.
ProcessResult runProgram(const std::string &path, const std::vector<std::string> &argv,
                         std::chrono::seconds hangGuard = std::chrono::seconds(300));

// How the process ended and what it wrote, for a failing assertion's message.
std::string describe(const ProcessResult &result);

std::vector<std::string> linesOf(const std::string &text);

} // namespace test_support
