// +mainBundle: the directory that holds the running executable, however the process was started, and
// one object for the process.
#include "messaging.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <system_error>
#include <vector>

// Passed to posix_spawn so the probe inherits this process's environment unchanged.
extern char **environ;

namespace foundation_test {
namespace {

// status holds the raw waitpid status and stays -1 if the child is never reaped; output is
// everything the probe wrote to stdout.
struct ProbeRun {
    int status = -1;
    std::string output;
};

// The words of BUNDLE_RUNNER: the emulator that cross-built programs run under, or nothing.
std::vector<std::string> runnerWords()
{
    std::vector<std::string> words;
    // A null getenv result is replaced by an empty stream, which yields no words; a value such as
    // "emu -L root" splits on whitespace into three words.
    std::istringstream stream(std::getenv("BUNDLE_RUNNER") == nullptr ? "" : std::getenv("BUNDLE_RUNNER"));
    for (std::string word; stream >> word;)
        words.push_back(word);
    return words;
}

// Runs the probe at path with the given argv[0], in the given working directory.
ProbeRun runProbe(const std::string &path, const std::string &argv0, const std::string &workingDirectory)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        throw std::system_error(errno, std::generic_category(), "pipe");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdout becomes the pipe's write end, and both original ends are closed in the
    // child, so the parent sees end-of-file once the child exits.
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    // The child changes directory before exec; the test process's own working directory is
    // untouched.
    posix_spawn_file_actions_addchdir_np(&actions, workingDirectory.c_str());
    // Under the emulator (qemu-user) the probe gets the argv[0] given after its -0 switch.
    const std::vector<std::string> runner = runnerWords();
    std::vector<std::string> words = runner;
    // With no runner, argv is just argv0 and path is run directly. With runner "emu" and an empty
    // argv0, argv becomes {"emu", "-0", "", path}.
    if (runner.empty())
        words = {argv0};
    else
        words.insert(words.end(), {"-0", argv0, path});
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    // posix_spawn does not search PATH, so the runner's first word has to be a usable path.
    const std::string program = runner.empty() ? path : runner.front();
    pid_t child = -1;
    const int spawned = ::posix_spawn(&child, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    ProbeRun run;
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        throw std::system_error(spawned, std::generic_category(), "posix_spawn " + path);
    }
    char buffer[4096];
    // Reads to end-of-file, retrying on EINTR and stopping with what was read on any other error.
    for (ssize_t count; (count = ::read(pipeEnds[0], buffer, sizeof buffer)) != 0;) {
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            break;
        run.output.append(buffer, static_cast<std::size_t>(count));
    }
    ::close(pipeEnds[0]);
    while (::waitpid(child, &run.status, 0) < 0 && errno == EINTR) {
    }
    return run;
}

// The probe's directory with symlinks resolved; every start case must print this exact text.
std::string probeDirectory() { return std::filesystem::path(canonicalPath(MAIN_BUNDLE_PROBE)).parent_path().string(); }

struct StartCase {
    const char *name;
    bool throughSymlink;   // started through a symlink in a scratch directory
    const char *argv0;     // "@link" for the path it was started by
    bool inScratchDirectory; // else in "/"
};

// Each row varies how the probe is started: through its real path or a symlink, with argv0
// misleading, empty or bare, and from the scratch folder or "/". The probe's answer must be the
// same for every row.
const StartCase starts[] = {
    {"ThroughSymlinkWithArgv0NamingNothing", true, "no/such/directory/probe", true},
    {"ThroughSymlinkWithArgv0OfTheLink", true, "@link", true},
    {"ThroughSymlinkWithArgv0NamingAnotherProgram", true, "/bin/sh", false},
    {"DirectlyWithEmptyArgv0", false, "", true},
    {"DirectlyWithBareName", false, "main_bundle_probe", false},
};

class MainBundleOfAnotherProcess : public ::testing::TestWithParam<StartCase> {};

TEST_P(MainBundleOfAnotherProcess, IsTheDirectoryOfItsExecutable)
{
    const StartCase &row = GetParam();
    TemporaryDirectory scratch;
    std::string program = MAIN_BUNDLE_PROBE;
    if (row.throughSymlink) {
        std::filesystem::create_directory(scratch.path() + "/links");
        program = scratch.path() + "/links/probe-link";
        // The link sits in a scratch folder, so a bundle path taken from the link rather than its
        // target would name that folder and fail the comparison.
        std::filesystem::create_symlink(MAIN_BUNDLE_PROBE, program);
    }
    const std::string argv0 = std::string(row.argv0) == "@link" ? program : row.argv0;
    const ProbeRun run = runProbe(program, argv0, row.inScratchDirectory ? scratch.path() : "/");
    // An ASSERT, because WEXITSTATUS means nothing unless the probe exited normally.
    ASSERT_TRUE(WIFEXITED(run.status)) << run.status;
    EXPECT_EQ(WEXITSTATUS(run.status), 0) << run.output;
    // The output must be the canonical directory line, then "one object".
    EXPECT_EQ(run.output, probeDirectory() + "\none object\n");
}

INSTANTIATE_TEST_SUITE_P(Bundles, MainBundleOfAnotherProcess, ::testing::ValuesIn(starts),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(MainBundle, IsOneObjectForTheDirectoryOfThisExecutable)
{
    PoolScope pool;
    id main = send(classNamed("NSBundle"), "mainBundle");
    ASSERT_NE(main, nil);
    EXPECT_EQ(send(classNamed("NSBundle"), "mainBundle"), main);
    // /proc/self/exe resolves to this executable, so its parent directory is where the main bundle
    // must point.
    const std::string directory = std::filesystem::path(canonicalPath("/proc/self/exe")).parent_path().string();
    EXPECT_EQ(text(send(main, "bundlePath")), directory);
    // bundleWithPath: with the same directory, with or without a trailing slash, must answer the
    // main bundle object itself.
    EXPECT_EQ(bundleAt(directory), main);
    EXPECT_EQ(bundleAt(directory + "/"), main);
}

TEST(MainBundle, DoesNotDependOnTheWorkingDirectory)
{
    PoolScope pool;
    id before = send(classNamed("NSBundle"), "mainBundle");
    // Working directory is "/" until the scope ends, then restored.
    WorkingDirectoryScope elsewhere("/");
    EXPECT_EQ(send(classNamed("NSBundle"), "mainBundle"), before);
}

} // namespace
} // namespace foundation_test
