// An engine framework that answers the launcher's messages as the sample one does, but whose main loop
// returns at once and prints nothing: a launch with it costs what the launcher and the loader cost.
#include <objc/message.h>
#include <objc/objc-arc.h>
#include <objc/runtime.h>

#include <cstdlib>

namespace {

const void *executeHeader = nullptr;

template <typename Function> void addMethod(Class cls, const char *name, Function function, const char *types)
{
    if (!class_addMethod(cls, sel_registerName(name), reinterpret_cast<IMP>(reinterpret_cast<void (*)()>(function)),
                         types))
        std::abort();
}

id getInstance(id self, SEL)
{
    static id instance = reinterpret_cast<id (*)(id, SEL)>(objc_msgSend)(self, sel_registerName("new"));
    return instance;
}

id appController(id, SEL) { return nil; }

void setExecuteHeader(id, SEL, const void *header) { executeHeader = header; }

void runUIApplicationMain(id, SEL, int, char **) {}

[[gnu::constructor]] void registerEngineFrameworkClass()
{
    Class engine = objc_allocateClassPair(objc_getClass("NSObject"), "EngineFramework", 0);
    if (engine == Nil)
        std::abort();
    addMethod(object_getClass(reinterpret_cast<id>(engine)), "getInstance", getInstance, "@@:");
    addMethod(engine, "appController", appController, "@@:");
    addMethod(engine, "setExecuteHeader:", setExecuteHeader, "v@:^v");
    addMethod(engine, "runUIApplicationMainWithArgc:argv:", runUIApplicationMain, "v@:i^*");
    objc_registerClassPair(engine);
}

} // namespace
