/*
 * Shared test helpers: fixture paths under FOUNDATION_FIXTURES_DIR, canonical paths through
 * realpath, and stderr capture that points file descriptor 2 at a temporary file while a callback
 * runs. Two scope objects clean up after themselves: one owns a mkdtemp folder and removes it, and
 * one restores the working directory it changed.
 */
#include "test_support.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace foundation_test {

std::string fixturePath(const std::string &relative) { return std::string(FOUNDATION_FIXTURES_DIR) + "/" + relative; }

std::string canonicalPath(const std::string &path)
{
    char resolved[PATH_MAX];
    // realpath fails for paths that do not exist, and that failure becomes the empty string.
    return ::realpath(path.c_str(), resolved) == nullptr ? std::string() : std::string(resolved);
}

std::string captureStderr(const std::function<void()> &body)
{
    std::FILE *sink = std::tmpfile();
    if (sink == nullptr)
        throw std::system_error(errno, std::generic_category(), "tmpfile");
    // Flushed first, so text buffered before the capture goes to the real stderr and is not
    // captured.
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    ::dup2(::fileno(sink), STDERR_FILENO);
    // Restore puts stderr back in its destructor, so the redirection is undone even when body
    // throws.
    struct Restore {
        int saved;
        ~Restore()
        {
            std::fflush(stderr);
            ::dup2(saved, STDERR_FILENO);
            ::close(saved);
        }
    };
    {
        Restore restore{saved};
        body();
    }
    std::string written;
    // Writes through descriptor 2 moved the shared file offset, so reading has to start from the
    // beginning.
    std::rewind(sink);
    char buffer[4096];
    for (std::size_t count; (count = std::fread(buffer, 1, sizeof buffer, sink)) > 0;)
        written.append(buffer, count);
    std::fclose(sink);
    return written;
}

TemporaryDirectory::TemporaryDirectory()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "foundation-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in place, so pattern ends up holding the created folder's path.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    path_ = pattern;
}

TemporaryDirectory::~TemporaryDirectory()
{
    // A test may have taken every permission away from something inside; give them back to remove it.
    std::error_code ignored;
    for (const auto &entry : std::filesystem::recursive_directory_iterator(
             path_, std::filesystem::directory_options::skip_permission_denied, ignored)) {
        // Symlinks are skipped so chmod never follows a link to something outside the folder.
        if (entry.is_directory(ignored) && !entry.is_symlink(ignored))
            ::chmod(entry.path().c_str(), 0700);
    }
    ::chmod(path_.c_str(), 0700);
    // Errors are collected in ignored, so the destructor never throws.
    std::filesystem::remove_all(path_, ignored);
}

WorkingDirectoryScope::WorkingDirectoryScope(const std::string &directory)
    : previous_(std::filesystem::current_path().string())
{
    std::filesystem::current_path(directory);
}

WorkingDirectoryScope::~WorkingDirectoryScope()
{
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

} // namespace foundation_test
