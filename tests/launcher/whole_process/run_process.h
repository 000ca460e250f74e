// Starts a program as a person would (a new process, this process's environment) and collects what it
// wrote and how it ended. When BUNDLE_RUNNER is set, its words come first on the command line: an
// emulator such as qemu-user runs the program, and the program's argv[0] is then its path.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace launcher_test {

struct ProcessResult {
    std::optional<int> exitStatus; // set when the process exited
    std::optional<int> signal;     // set when a signal ended it
    std::string out;
    std::string err;
};

// arguments[0] is argv[0]; give the program's path there, which is what it is under a runner too.
ProcessResult runProgram(const std::string &path, const std::vector<std::string> &arguments);

// The program started with no arguments at all, not even argv[0].
ProcessResult runProgramWithEmptyArgumentVector(const std::string &path);

std::vector<std::string> linesOf(const std::string &text);

} // namespace launcher_test
