// Where the engine framework stands inside the application bundle.
#pragma once

#include <Foundation/NSString.h>

namespace launcher
{

// Appended to the main bundle's path as it stands: one leading slash, no trailing one.
inline id engineFrameworkSuffix() { return NSSTR("/Frameworks/EngineFramework.framework"); }

} // namespace launcher
