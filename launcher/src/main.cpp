// The process entry point: open a pool, get the engine framework instance, hand it the process with the
// argument count and vector exactly as they came, then release it and pop the pool. No exception is
// caught: one that passes releases the instance (the scoped owner) and leaves the pool as it is.
#include "load_engine_framework.h"
#include "messages.h"
#include "strong_reference.h"

#include <objc/objc-arc.h>
#include <objc/runtime.h>

using namespace launcher;

int main(int argc, char *argv[])
{
    void *pool = objc_autoreleasePoolPush();
    StrongReference instance(objc_retainAutoreleasedReturnValue(loadEngineFramework()));
    sendWithArguments(instance.get(), sel_registerName("runUIApplicationMainWithArgc:argv:"), argc, argv);
    const bool engineStarted = instance.get() != nil;
    instance.releaseNow();
    objc_autoreleasePoolPop(pool);

    // A launch that obtained no engine is a failure, not a run that ended well.
    if (!engineStarted) {
        reportEngineFrameworkNotStarted();
        return 1;
    }
    return 0;
}
