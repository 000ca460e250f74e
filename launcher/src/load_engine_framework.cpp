// The engine framework loader. Every answer it keeps is claimed as the very next operation after the
// message that gave it, and released as soon as it is no longer needed; the scoped owners release what
// is still held, newest first, when an exception passes. It tests nothing but whether the framework's
// code is loaded and whether the instance has an application controller: a message to nil does nothing
// and answers nil, so a missing framework ends in a nil instance.
#include "load_engine_framework.h"

#include "engine_framework_location.h"
#include "messages.h"
#include "strong_reference.h"

#include <mach-o/ldsyms.h>
#include <objc/objc-arc.h>
#include <objc/runtime.h>

using namespace launcher;

id loadEngineFramework()
{
    const id bundleClass = reinterpret_cast<id>(objc_getClass("NSBundle"));

    StrongReference mainBundle(
        objc_retainAutoreleasedReturnValue(sendReturningObject(bundleClass, sel_registerName("mainBundle"))));
    StrongReference bundlePath(
        objc_retainAutoreleasedReturnValue(sendReturningObject(mainBundle.get(), sel_registerName("bundlePath"))));
    mainBundle.releaseNow();

    StrongReference frameworkPath(objc_retainAutoreleasedReturnValue(sendReturningObjectWithObject(
        bundlePath.get(), sel_registerName("stringByAppendingString:"), engineFrameworkSuffix())));
    bundlePath.releaseNow();

    StrongReference bundle(objc_retainAutoreleasedReturnValue(
        sendReturningObjectWithObject(bundleClass, sel_registerName("bundleWithPath:"), frameworkPath.get())));
    if (!sendReturningBool(bundle.get(), sel_registerName("isLoaded")))
        sendReturningBool(bundle.get(), sel_registerName("load"));

    const Class principalClass = sendReturningClass(bundle.get(), sel_registerName("principalClass"));
    StrongReference instance(objc_retainAutoreleasedReturnValue(
        sendReturningObject(reinterpret_cast<id>(principalClass), sel_registerName("getInstance"))));

    StrongReference appController(
        objc_retainAutoreleasedReturnValue(sendReturningObject(instance.get(), sel_registerName("appController"))));
    const bool hasAppController = appController.get() != nil;
    appController.releaseNow();
    if (!hasAppController)
        sendWithPointer(instance.get(), sel_registerName("setExecuteHeader:"), &_mh_execute_header);

    bundle.releaseNow();
    frameworkPath.releaseNow();
    return objc_autoreleaseReturnValue(instance.handOver());
}
