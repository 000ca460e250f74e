/*
 * Runs a program in a child process, capturing its standard output and error through two pipes,
 * within a time limit. runProgram builds the argument vector, putting BUNDLE_RUNNER's words first
 * when that variable is set. It forks, points the child's stdout and stderr at the pipes and its
 * stdin at /dev/null, and then execs. The parent closes its write ends, drains both pipes with
 * collectUntil until end of file or the deadline, kills a child that outlives the deadline and
 * reaps it with waitpid. describe and linesOf turn a ProcessResult into text for assertions.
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
#include <system_error>

namespace test_support
{
namespace
{

// Splits BUNDLE_RUNNER on whitespace, so "qemu-aarch64 -L /sysroot" gives three words. An unset or
// blank variable gives an empty vector, which runProgram reads as "no emulator".
std::vector<std::string> runnerWords()
{
    std::vector<std::string> words;
    const char *runner = std::getenv("BUNDLE_RUNNER");
    std::istringstream stream(runner == nullptr ? "" : runner);
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

struct Pipe {
    int readEnd = -1;
    int writeEnd = -1;
    // Both ends are close-on-exec, so after exec the child keeps only the copies that dup2 puts on
    // descriptors 1 and 2.
    Pipe()
    {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0)
            throw std::system_error(errno, std::generic_category(), "pipe2");
        readEnd = ends[0];
        writeEnd = ends[1];
    }
};

// Reads both pipes until the child has closed both (so neither fills up and stalls it), or until the
// deadline passes: then answers false.
bool collectUntil(const Pipe &output, const Pipe &error, ProcessResult &result,
                  std::chrono::steady_clock::time_point deadline)
{
    // poll ignores an entry whose fd is -1, which is how a finished pipe drops out of the loop.
    pollfd fds[2] = {{output.readEnd, POLLIN, 0}, {error.readEnd, POLLIN, 0}};
    std::string *texts[2] = {&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        // The time left is recomputed on every pass, so EINTR retries and many small reads never
        // stretch the deadline. With a 300 s guard and 299.5 s already gone, poll waits at most
        // 500 ms.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        // Once the deadline is reached the loop stops with open still above 0, so the call answers
        // false.
        if (left.count() <= 0)
            break;
        const int ready = ::poll(fds, 2, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready < 0)
            throw std::system_error(errno, std::generic_category(), "poll");
        for (int index = 0; index < 2; ++index) {
            // revents can be POLLHUP without POLLIN; the read below then returns 0, and the pipe
            // is closed.
            if (fds[index].fd < 0 || fds[index].revents == 0)
                continue;
            char buffer[65536];
            const ssize_t count = ::read(fds[index].fd, buffer, sizeof buffer);
            // Data is appended to that stream's text. A read of 0 (end of file) or a failure other
            // than EINTR closes the pipe and counts it as done.
            if (count > 0) {
                texts[index]->append(buffer, static_cast<std::size_t>(count));
            } else if (count == 0 || errno != EINTR) {
                ::close(fds[index].fd);
                fds[index].fd = -1;
                --open;
            }
        }
    }
    // Pipes still open after a timeout are closed here, so no descriptor outlives the call.
    for (const pollfd &fd : fds) {
        if (fd.fd >= 0)
            ::close(fd.fd);
    }
    return open == 0;
}

} // namespace

// Without a runner, argv is used as given and path is executed directly. With runner "qemu-x",
// path "/b/prog" and argv {"prog", "-v"}, the vector becomes {"qemu-x", "/b/prog", "-v"}: argv[0]
// is dropped, because the emulator supplies the path as argv[0].
ProcessResult runProgram(const std::string &path, const std::vector<std::string> &argv, std::chrono::seconds hangGuard)
{
    // Under a runner the emulator takes the program's path and gives it as argv[0].
    std::vector<std::string> words = runnerWords();
    const bool emulated = !words.empty();
    if (emulated) {
        words.push_back(path);
        if (!argv.empty())
            words.insert(words.end(), argv.begin() + 1, argv.end());
    } else {
        words = argv;
    }
    // These pointers point into words, which must stay unchanged until exec.
    std::vector<char *> vector;
    for (std::string &word : words)
        vector.push_back(word.data());
    vector.push_back(nullptr);
    // A runner is looked up through PATH with execvp; a direct program is run by its path with
    // execv.
    const std::string program = emulated ? words.front() : path;

    Pipe output, error;
    const pid_t child = ::fork();
    if (child < 0)
        throw std::system_error(errno, std::generic_category(), "fork");
    if (child == 0) {
        // Only async-signal-safe calls between fork and exec.
        ::dup2(output.writeEnd, STDOUT_FILENO);
        ::dup2(error.writeEnd, STDERR_FILENO);
        // A program that reads input sees end of file at once instead of waiting.
        const int nothing = ::open("/dev/null", O_RDONLY);
        ::dup2(nothing, STDIN_FILENO);
        // If exec fails, the child leaves with _exit(126), skipping exit handlers and buffered
        // streams copied from the parent.
        if (emulated)
            ::execvp(program.c_str(), vector.data());
        else
            ::execv(program.c_str(), vector.data());
        ::_exit(126);
    }
    ::close(output.writeEnd);
    ::close(error.writeEnd);

    // The parent's write ends are already closed, so each pipe reaches end of file once every
    // process holding its write end has exited.
    ProcessResult result;
    if (!collectUntil(output, error, result, std::chrono::steady_clock::now() + hangGuard)) {
        // After SIGKILL, waitpid reports a signal, so signal is set alongside killedAsHung.
        result.killedAsHung = true;
        ::kill(child, SIGKILL);
    }
    int status = 0;
    // Retried on EINTR; reaping the child here leaves no zombie behind.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "waitpid");
    }
    if (WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

// A hang gives "hung and was killed; ended by signal 9 (...)" followed by the stderr and stdout
// sections.
std::string describe(const ProcessResult &result)
{
    std::ostringstream text;
    if (result.killedAsHung)
        text << "hung and was killed; ";
    if (result.exitStatus)
        text << "exited with " << *result.exitStatus;
    if (result.signal)
        text << "ended by signal " << *result.signal << " (" << ::strsignal(*result.signal) << ")";
    text << "\n--- stderr ---\n" << result.err << "--- stdout ---\n" << result.out;
    return text.str();
}

// Splits on '\n'. "a\nb\n" gives {"a", "b"} with no empty last line, and an empty text gives no
// lines.
std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

} // namespace test_support
