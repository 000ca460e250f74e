#pragma once

#include <objc/objc.h>

// Finds, loads and sets up the engine framework in the main bundle; answers its instance autoreleased,
// or nil when none was obtained.
id loadEngineFramework();

// Says on stderr, in one line, that no engine framework instance was obtained and where it was looked for.
void reportEngineFrameworkNotStarted();
