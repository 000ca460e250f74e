// What the scripted engine framework answers, set by each test before it runs the launcher, and which
// message raises a ScriptedFailure (the engine's own messages and the platform's alike).
#pragma once

#include "export.h"

#include <objc/objc.h>

#include <string>

namespace launcher_test {

struct EngineScenario {
    id instance = nil;      // what +getInstance answers (+0; the test owns it)
    id appController = nil; // what -appController answers (+0; the test owns it)
    std::string throwingMessage; // selector name of the message that raises, empty for none
};

LAUNCHER_TEST_EXPORT EngineScenario &engineScenario();

// Raises a ScriptedFailure named after the message when the scenario says this message raises.
LAUNCHER_TEST_EXPORT void raiseIfScripted(const char *message);

} // namespace launcher_test
