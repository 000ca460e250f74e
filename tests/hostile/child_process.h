// Runs an executable as a separate process and reports how it ended, with what it wrote.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace hostile {

struct ProcessResult {
    std::optional<int> exitStatus; // set when the process exited
    std::optional<int> signal;     // set when a signal ended it
    bool killedAsHung = false;     // it outlived the hang guard and was killed
    std::string standardOutput;
    std::string standardError;
};

// The words of BUNDLE_RUNNER (an emulator, say), then the command itself.
std::vector<std::string> withBundleRunner(std::vector<std::string> command);

// Runs the command with its output captured; a process still running after `hangGuard` is killed.
ProcessResult runProcess(const std::vector<std::string> &command, std::chrono::seconds hangGuard);

std::string describe(const ProcessResult &result);

} // namespace hostile
