// The sample engine framework's principal class. One shared instance, made on the first +getInstance
// and kept for the life of the process; its application controller is made by the main loop.
#include "image_header.h"

#include <objc/message.h>
#include <objc/objc-arc.h>
#include <objc/runtime.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Set by setExecuteHeader: and read only by the main loop's report, where nullptr prints as "none
// given".
const void *executeHeader = nullptr;
// Stays nil until the main loop first runs, so appController answers nil before that; once made,
// it is never released.
id applicationController = nil;

// Aborts when class_addMethod fails, as it does when the class already has a method under that
// selector.
template <typename Function> void addMethod(Class cls, const char *name, Function function, const char *types)
{
    if (!class_addMethod(cls, sel_registerName(name), reinterpret_cast<IMP>(reinterpret_cast<void (*)()>(function)),
                         types))
        std::abort();
}

id getInstance(id self, SEL)
{
    // A function-local static: the first +getInstance sends +new to its receiver once, and every
    // later call answers that same +1 object, kept for the process's life.
    static id instance = reinterpret_cast<id (*)(id, SEL)>(objc_msgSend)(self, sel_registerName("new"));
    return instance;
}

// Answers the controller without retaining or autoreleasing it.
id appController(id, SEL) { return applicationController; }

void setExecuteHeader(id, SEL, const void *header) { executeHeader = header; }

void runUIApplicationMain(id, SEL, int argc, char **argv)
{
    // With argc == 1 the word stays singular.
    std::printf("EngineFramework: main loop started with %d argument%s\n", argc, argc == 1 ? "" : "s");
    for (int index = 0; index < argc; ++index)
        std::printf("  argv[%d] = \"%s\"\n", index, argv[index]);
    std::printf("  image header: %s\n", executeHeader == nullptr              ? "none given"
                                        : isExecutableImageHeader(executeHeader) ? "the executable's own ELF header"
                                                                                 : "not the executable's header");
    // Only the first run makes the controller; later runs keep it.
    if (applicationController == nil)
        applicationController =
            reinterpret_cast<id (*)(id, SEL)>(objc_msgSend)(reinterpret_cast<id>(objc_getClass("NSObject")),
                                                             sel_registerName("new"));
    std::printf("EngineFramework: main loop finished\n");
    std::fflush(stdout);
}

// Runs when the image is loaded, so the class exists before anyone looks it up;
// objc_allocateClassPair answers Nil when the name is already taken, and the load aborts.
[[gnu::constructor]] void registerEngineFrameworkClass()
{
    Class engine = objc_allocateClassPair(objc_getClass("NSObject"), "EngineFramework", 0);
    if (engine == Nil)
        std::abort();
    // The metaclass receives getInstance, making it a class method; the other three are instance
    // methods.
    addMethod(object_getClass(reinterpret_cast<id>(engine)), "getInstance", getInstance, "@@:");
    addMethod(engine, "appController", appController, "@@:");
    addMethod(engine, "setExecuteHeader:", setExecuteHeader, "v@:^v");
    addMethod(engine, "runUIApplicationMainWithArgc:argv:", runUIApplicationMain, "v@:i^*");
    objc_registerClassPair(engine);
}

} // namespace
