/*
 * Runs a command as a child process with stdout and stderr captured through two pipes, stdin read
 * from /dev/null, and a deadline. runProcess forks and execs, then drainUntil polls both pipes
 * until both close or the deadline passes. At the deadline the child is killed with SIGKILL, and
 * then it is reaped so the result can record its exit code or signal. withBundleRunner puts the
 * BUNDLE_RUNNER words in front of a command, and describe turns a result into failure text.
 */
#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <stdexcept>

namespace hostile {
namespace {

struct Pipe {
    int readEnd = -1;
    int writeEnd = -1;
    Pipe()
    {
        int ends[2];
        // O_CLOEXEC closes every pipe end at exec except the copies dup2 places on stdout and
        // stderr, so only the child's output descriptors keep the pipes open.
        if (::pipe2(ends, O_CLOEXEC) != 0)
            throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
        readEnd = ends[0];
        writeEnd = ends[1];
    }
};

// Reads both pipes until they close or the deadline passes; answers false on the deadline.
bool drainUntil(int outputFd, int errorFd, ProcessResult &result, std::chrono::steady_clock::time_point deadline)
{
    pollfd fds[2] = {{outputFd, POLLIN, 0}, {errorFd, POLLIN, 0}};
    std::string *sinks[2] = {&result.standardOutput, &result.standardError};
    // Counts the pipes not yet at end-of-file; the loop ends when both have closed.
    int open = 2;
    while (open > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            for (pollfd &fd : fds) {
                if (fd.fd >= 0)
                    ::close(fd.fd);
            }
            return false;
        }
        // The timeout is the time left in milliseconds, so a silent child cannot hold the loop
        // past the deadline.
        const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
        for (int index = 0; index < 2; ++index) {
            // Closed slots have fd -1, which poll skips, leaving revents at 0.
            if (fds[index].fd < 0 || fds[index].revents == 0)
                continue;
            char buffer[65536];
            const ssize_t count = ::read(fds[index].fd, buffer, sizeof buffer);
            // End-of-file or any error other than EINTR closes that pipe; EINTR leaves it open for
            // the next poll.
            if (count > 0) {
                sinks[index]->append(buffer, static_cast<std::size_t>(count));
            } else if (count == 0 || errno != EINTR) {
                ::close(fds[index].fd);
                fds[index].fd = -1;
                --open;
            }
        }
    }
    return true;
}

} // namespace

std::vector<std::string> withBundleRunner(std::vector<std::string> command)
{
    std::vector<std::string> full;
    // When BUNDLE_RUNNER is unset nothing is added; otherwise its value is split on whitespace.
    if (const char *runner = std::getenv("BUNDLE_RUNNER")) {
        std::istringstream words(runner);
        for (std::string word; words >> word;)
            full.push_back(word);
    }
    full.insert(full.end(), command.begin(), command.end());
    return full;
}

ProcessResult runProcess(const std::vector<std::string> &command, std::chrono::seconds hangGuard)
{
    std::vector<char *> argv;
    for (const std::string &word : command)
        argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);

    Pipe output, error;
    const pid_t child = ::fork();
    if (child < 0)
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    if (child == 0) {
        // Only async-signal-safe calls between fork and exec.
        ::dup2(output.writeEnd, STDOUT_FILENO);
        ::dup2(error.writeEnd, STDERR_FILENO);
        // With stdin on /dev/null, a child that reads input gets end-of-file instead of waiting on
        // the test's terminal.
        const int nothing = ::open("/dev/null", O_RDONLY);
        ::dup2(nothing, STDIN_FILENO);
        ::execvp(argv[0], argv.data());
        ::_exit(126);
    }
    ::close(output.writeEnd);
    ::close(error.writeEnd);

    ProcessResult result;
    const auto deadline = std::chrono::steady_clock::now() + hangGuard;
    if (!drainUntil(output.readEnd, error.readEnd, result, deadline)) {
        result.killedAsHung = true;
        ::kill(child, SIGKILL);
    }
    // The child is reaped even after a kill, with waitpid retried on EINTR.
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // After a successful wait, exactly one of exitStatus and signal is set.
    if (WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

std::string describe(const ProcessResult &result)
{
    std::ostringstream text;
    if (result.killedAsHung)
        text << "hung and was killed; ";
    // A hung child killed at the deadline reads as "hung and was killed; ended by signal 9 (...)",
    // with its stderr and stdout after that.
    if (result.exitStatus)
        text << "exited with " << *result.exitStatus;
    if (result.signal)
        text << "ended by signal " << *result.signal << " (" << ::strsignal(*result.signal) << ")";
    text << "\n--- stderr ---\n" << result.standardError << "--- stdout ---\n" << result.standardOutput;
    return text.str();
}

} // namespace hostile
