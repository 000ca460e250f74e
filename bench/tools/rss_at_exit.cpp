// rss_at_exit <program> [arguments...]: runs the program and prints its private memory (the RssAnon
// line of /proc/<pid>/status, in kB) at the moment it exits, when everything it mapped is still there.
// The program is traced only to be stopped on its way out (PTRACE_O_TRACEEXIT); it runs unchanged.
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

std::string privateMemoryOf(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("RssAnon:", 0) == 0)
            return line.substr(line.find_first_not_of(" \t", 8));
    }
    return "unknown";
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: rss_at_exit <program> [arguments...]\n");
        return 2;
    }
    const pid_t child = fork();
    if (child == 0) {
        ptrace(PTRACE_TRACEME, 0, nullptr, nullptr);
        execv(argv[1], argv + 1);
        std::perror("rss_at_exit: exec");
        _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0); // stopped at exec
    ptrace(PTRACE_SETOPTIONS, child, nullptr, reinterpret_cast<void *>(PTRACE_O_TRACEEXIT));
    ptrace(PTRACE_CONT, child, nullptr, nullptr);
    std::string memory = "unknown";
    while (waitpid(child, &status, 0) == child && !WIFEXITED(status) && !WIFSIGNALED(status)) {
        int signal = 0;
        if (WIFSTOPPED(status) && status >> 8 == (SIGTRAP | (PTRACE_EVENT_EXIT << 8)))
            memory = privateMemoryOf(child);
        else if (WIFSTOPPED(status))
            signal = WSTOPSIG(status); // the program's own signals pass through
        ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void *>(static_cast<long>(signal)));
    }
    std::printf("%s\n", memory.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}
