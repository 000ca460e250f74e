/*
 * Starts a program with posix_spawn, optionally through an emulator named in BUNDLE_RUNNER, with
 * its stdout and stderr each on a pipe. The parent drains both pipes until they close, then waits
 * for the child and records either its exit status or the signal that ended it. runProgram takes
 * the full vector including argv[0]; runProgramWithEmptyArgumentVector passes none. linesOf splits
 * the captured text for comparison.
 */
#include "run_process.h"

#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <system_error>

extern char **environ;

namespace launcher_test {
namespace {

// Splits BUNDLE_RUNNER on whitespace; an unset or blank variable gives no words, meaning run the
// program directly.
std::vector<std::string> runnerWords()
{
    std::vector<std::string> words;
    const char *runner = std::getenv("BUNDLE_RUNNER");
    std::istringstream stream(runner == nullptr ? "" : runner);
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

// The posix_spawn functions return an error number instead of setting errno, so the result itself
// becomes the error code.
void check(int result, const char *what)
{
    if (result != 0)
        throw std::system_error(result, std::generic_category(), what);
}

class Pipe {
public:
    Pipe()
    {
        if (::pipe(ends_.data()) != 0)
            throw std::system_error(errno, std::generic_category(), "pipe");
    }
    ~Pipe()
    {
        closeReadEnd();
        closeWriteEnd();
    }
    Pipe(const Pipe &) = delete;
    Pipe &operator=(const Pipe &) = delete;

    int readEnd() const { return ends_[0]; }
    int writeEnd() const { return ends_[1]; }
    void closeReadEnd() { closeEnd(0); }
    void closeWriteEnd() { closeEnd(1); }

private:
    void closeEnd(int index)
    {
        // Each end is closed at most once: a closed end is marked -1, so the destructor skips ends
        // already closed by hand.
        if (ends_[index] >= 0)
            ::close(ends_[index]);
        ends_[index] = -1;
    }
    std::array<int, 2> ends_{-1, -1};
};

// Reads both pipes until the child has closed both, so that neither can fill up and stall it.
void collect(Pipe &out, Pipe &err, ProcessResult &result)
{
    std::array<pollfd, 2> fds{{{out.readEnd(), POLLIN, 0}, {err.readEnd(), POLLIN, 0}}};
    std::array<std::string *, 2> texts{&result.out, &result.err};
    int open = 2;
    while (open > 0) {
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "poll");
        }
        for (std::size_t index = 0; index < fds.size(); ++index) {
            // Entries set to -1 are ignored by poll, so a pipe already at end of file is not read
            // again.
            if (fds[index].fd < 0 || fds[index].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t count = ::read(fds[index].fd, buffer, sizeof buffer);
            if (count > 0) {
                texts[index]->append(buffer, static_cast<std::size_t>(count));
            } else if (count == 0 || errno != EINTR) {
                fds[index].fd = -1;
                --open;
            }
        }
    }
}

ProcessResult spawn(const std::string &path, const std::vector<std::string> &arguments, bool emptyVector)
{
    const std::vector<std::string> runner = runnerWords();
    std::vector<std::string> words = runner;
    // With a runner, argv[0] of the arguments is dropped: for runner "emu -q", program /g and
    // arguments {/g, a}, the vector is {emu, -q, /g, a}.
    if (!runner.empty())
        words.push_back(path); // the emulator takes the program's path, and gives it as argv[0]
    if (!emptyVector)
        words.insert(words.end(), arguments.begin() + (runner.empty() ? 0 : 1), arguments.end());

    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    Pipe out;
    Pipe err;
    posix_spawn_file_actions_t actions;
    check(posix_spawn_file_actions_init(&actions), "posix_spawn_file_actions_init");
    // The child gets the write ends as its stdout and stderr and closes the read ends it
    // inherited.
    posix_spawn_file_actions_adddup2(&actions, out.writeEnd(), STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err.writeEnd(), STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, out.readEnd());
    posix_spawn_file_actions_addclose(&actions, err.readEnd());

    pid_t child = 0;
    const int spawned = runner.empty() ? posix_spawn(&child, path.c_str(), &actions, nullptr, argv.data(), environ)
                                       : posix_spawnp(&child, runner.front().c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    check(spawned, "posix_spawn");
    // The parent must close its write ends, or the pipes never reach end of file and collect never
    // returns.
    out.closeWriteEnd();
    err.closeWriteEnd();

    ProcessResult result;
    collect(out, err, result);
    int status = 0;
    // Waits only after both pipes are drained, so a child blocked on a full pipe cannot deadlock
    // the wait.
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "waitpid");
    }
    if (WIFEXITED(status))
        result.exitStatus = WEXITSTATUS(status);
    if (WIFSIGNALED(status))
        result.signal = WTERMSIG(status);
    return result;
}

} // namespace

ProcessResult runProgram(const std::string &path, const std::vector<std::string> &arguments)
{
    // An empty list is refused here; a vector with no arguments at all goes through
    // runProgramWithEmptyArgumentVector.
    if (arguments.empty())
        throw std::invalid_argument("runProgram: give argv[0]");
    return spawn(path, arguments, false);
}

ProcessResult runProgramWithEmptyArgumentVector(const std::string &path) { return spawn(path, {}, true); }

// Splits on newlines without keeping them; a trailing newline adds no empty line, so "a\nb\n"
// gives {a, b} and "" gives none.
std::vector<std::string> linesOf(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

} // namespace launcher_test
