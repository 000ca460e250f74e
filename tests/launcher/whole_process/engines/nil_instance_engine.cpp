// An engine framework whose principal class answers +getInstance with nil. Its main loop would say so
// if it ever ran.
#include "engine_class.h"

#include <cstdio>

using namespace launcher_test;

namespace {

id getInstance(id, SEL) { return nil; }

void runUIApplicationMain(id, SEL, int, char **) { std::printf("main loop ran\n"); }

[[gnu::constructor]] void registerNilInstanceEngineClass()
{
    const Class engine = newEngineClass("NilInstanceEngine");
    addClassMethod(engine, "getInstance", getInstance, "@@:");
    addMethod(engine, "runUIApplicationMainWithArgc:argv:", runUIApplicationMain, "v@:i^*");
    objc_registerClassPair(engine);
}

} // namespace
