// What the Foundation tests share besides messaging: fixture paths, stderr capture, temporary folders.
#pragma once

#include <functional>
#include <string>

namespace foundation_test {

// <fixtures>/<relative>, as laid out by CMake.
std::string fixturePath(const std::string &relative);

// The path with symlinks, "." and ".." resolved; empty when it does not exist.
std::string canonicalPath(const std::string &path);

// Runs body with stderr going to a temporary file and answers what was written.
std::string captureStderr(const std::function<void()> &body);

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TemporaryDirectory {
public:
    TemporaryDirectory();
    ~TemporaryDirectory();
    TemporaryDirectory(const TemporaryDirectory &) = delete;
    TemporaryDirectory &operator=(const TemporaryDirectory &) = delete;

    const std::string &path() const { return path_; }

private:
    std::string path_;
};

// Changes the working directory for one scope.
class WorkingDirectoryScope {
public:
    explicit WorkingDirectoryScope(const std::string &directory);
    ~WorkingDirectoryScope();
    WorkingDirectoryScope(const WorkingDirectoryScope &) = delete;
    WorkingDirectoryScope &operator=(const WorkingDirectoryScope &) = delete;

private:
    std::string previous_;
};

} // namespace foundation_test
