// An engine framework whose main loop reports what it was handed: the argument count and vector (see
// argument_report.h) and whether the image header it was given is the executable's own.
#include "argument_report.h"
#include "engine_class.h"
#include "executable_header.h"

#include <objc/message.h>

#include <cstdio>

using namespace launcher_test;

namespace {

const void *executeHeader = nullptr;

id getInstance(id self, SEL)
{
    static id instance = reinterpret_cast<id (*)(id, SEL)>(objc_msgSend)(self, sel_registerName("new"));
    return instance;
}

id appController(id, SEL) { return nil; }

void setExecuteHeader(id, SEL, const void *header) { executeHeader = header; }

void runUIApplicationMain(id, SEL, int argc, char **argv)
{
    printArgumentReport(stdout, argc, argv);
    std::printf("image header: %s\n", executeHeader == nullptr                          ? "none given"
                                      : executeHeader == executableHeaderFromTheDynamicLoader() ? "the executable's own"
                                                                                          : "another address");
    std::fflush(stdout);
}

[[gnu::constructor]] void registerProbeEngineClass()
{
    const Class engine = newEngineClass("ProbeEngine");
    addClassMethod(engine, "getInstance", getInstance, "@@:");
    addMethod(engine, "appController", appController, "@@:");
    addMethod(engine, "setExecuteHeader:", setExecuteHeader, "v@:^v");
    addMethod(engine, "runUIApplicationMainWithArgc:argv:", runUIApplicationMain, "v@:i^*");
    objc_registerClassPair(engine);
}

} // namespace
