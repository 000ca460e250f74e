// An engine framework whose main loop fails with a C++ exception that nobody catches.
#include "engine_class.h"

#include <objc/message.h>

#include <cstdio>
#include <stdexcept>

using namespace launcher_test;

namespace {

// Registers ThrowingEngine, a subclass of NSObject, at load time: its class method getInstance
// makes one instance with +new on the first call and hands back that same one after, appController
// answers nil, the header is ignored, and the main loop prints a line and then throws.
id getInstance(id self, SEL)
{
    static id instance = reinterpret_cast<id (*)(id, SEL)>(objc_msgSend)(self, sel_registerName("new"));
    return instance;
}

id appController(id, SEL) { return nil; }

void setExecuteHeader(id, SEL, const void *) {}

void runUIApplicationMain(id, SEL, int, char **)
{
    std::printf("main loop started\n");
    // Flushed before the throw, since the uncaught exception aborts the process without flushing
    // stdio, and the test expects this line on stdout.
    std::fflush(stdout);
    throw std::runtime_error("the engine's main loop failed");
}

[[gnu::constructor]] void registerThrowingEngineClass()
{
    const Class engine = newEngineClass("ThrowingEngine");
    addClassMethod(engine, "getInstance", getInstance, "@@:");
    addMethod(engine, "appController", appController, "@@:");
    addMethod(engine, "setExecuteHeader:", setExecuteHeader, "v@:^v");
    addMethod(engine, "runUIApplicationMainWithArgc:argv:", runUIApplicationMain, "v@:i^*");
    objc_registerClassPair(engine);
}

} // namespace
