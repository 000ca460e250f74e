// The launcher's one message: said only when no engine framework instance was obtained, after the
// launch steps have all run, so it adds nothing to the normal path.
#include "engine_framework_location.h"
#include "load_engine_framework.h"
#include "messages.h"

#include <objc/objc-arc.h>
#include <objc/runtime.h>

#include <cstdio>

using namespace launcher;

void reportEngineFrameworkNotStarted()
{
    void *pool = objc_autoreleasePoolPush();
    const id mainBundle =
        sendReturningObject(reinterpret_cast<id>(objc_getClass("NSBundle")), sel_registerName("mainBundle"));
    const id bundlePath = sendReturningObject(mainBundle, sel_registerName("bundlePath"));
    const char *where = bundlePath == nil ? "<main bundle not found>"
                                          : sendReturningCString(bundlePath, sel_registerName("UTF8String"));
    std::fprintf(stderr, "Game: could not start the engine framework: no instance from %s%s\n", where,
                 sendReturningCString(engineFrameworkSuffix(), sel_registerName("UTF8String")));
    objc_autoreleasePoolPop(pool);
}
