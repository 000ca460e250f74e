// The exception a scripted message raises. It remembers the address it was made at, so a catcher can
// tell the very object that was thrown from a copy made on the way (a catch and `throw e;`).
#pragma once

#include "export.h"

#include <exception>
#include <string>

namespace launcher_test {

class LAUNCHER_TEST_EXPORT ScriptedFailure : public std::exception {
public:
    explicit ScriptedFailure(std::string message);
    ScriptedFailure(const ScriptedFailure &) = default;
    ~ScriptedFailure() override;

    const char *what() const noexcept override;
    const std::string &message() const noexcept { return message_; }
    bool isTheObjectThrown() const noexcept { return origin_ == this; }

private:
    std::string message_;
    const ScriptedFailure *origin_ = this;
};

} // namespace launcher_test
