// The event log as lines a test can compare with a table: "NSBundle mainBundle", "retain bundle path",
// "instance setExecuteHeader: executable header", "-- test pops its pool". Objects are named by the
// role the log itself gives them (the answer of mainBundle is "main bundle", of getInstance
// "instance", ...); other pointers by the names the test gives, else by their description.
#pragma once

#include "event_log.h"

#include <map>
#include <string>
#include <vector>

namespace launcher_test {

using PointerNames = std::map<const void *, std::string>;

std::vector<std::string> render(const std::vector<Event> &events, PointerNames names);

} // namespace launcher_test
