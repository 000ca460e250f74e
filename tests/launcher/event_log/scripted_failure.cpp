#include "scripted_failure.h"

#include <utility>

namespace launcher_test {

ScriptedFailure::ScriptedFailure(std::string message) : message_(std::move(message)) {}

// Defined here, out of line, so the type information is emitted once, in this library.
ScriptedFailure::~ScriptedFailure() = default;

const char *ScriptedFailure::what() const noexcept { return message_.c_str(); }

} // namespace launcher_test
