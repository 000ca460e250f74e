/*
 * Holds the one shared scenario in a function-local static, and raises when a message's name
 * matches throwingMessage.
 */
#include "scenario.h"

#include "scripted_failure.h"

namespace launcher_test {

EngineScenario &engineScenario()
{
    static EngineScenario scenario;
    return scenario;
}

void raiseIfScripted(const char *message)
{
    if (engineScenario().throwingMessage == message)
        throw ScriptedFailure(message);
}

} // namespace launcher_test
