// A scripted engine framework for the in-process launcher tests. Its principal class ScriptedEngine
// answers +getInstance with the instance the test put in the scenario; the instance answers
// -appController from the scenario too. Every message it receives, and every retain, release and
// autorelease of an instance (and retain and release of the class), goes into the shared event log, and any of its messages raises when the
// scenario says so.
#include "engine_class.h"
#include "event_log.h"
#include "scenario.h"

#include <objc/message.h>
#include <objc/runtime.h>

#include <cstdlib>

using namespace launcher_test;

namespace {

std::size_t recordEvent(Event::Kind kind, id self, SEL selector)
{
    Event event;
    event.kind = kind;
    event.receiver = self;
    event.receiverDescription = object_getClassName(self);
    event.name = sel_getName(selector);
    return record(std::move(event));
}

void recordMessage(id self, SEL selector, const void *argument, long number = 0)
{
    Event event;
    event.kind = Event::Kind::Message;
    event.receiver = self;
    event.receiverDescription = object_getClassName(self);
    event.name = sel_getName(selector);
    event.hasArgument = true;
    event.argument = argument;
    event.number = number;
    record(std::move(event));
}

id getInstance(id self, SEL selector)
{
    const std::size_t index = recordEvent(Event::Kind::Message, self, selector);
    raiseIfScripted("getInstance");
    setAnswer(index, engineScenario().instance);
    return engineScenario().instance;
}

id appController(id self, SEL selector)
{
    const std::size_t index = recordEvent(Event::Kind::Message, self, selector);
    raiseIfScripted("appController");
    setAnswer(index, engineScenario().appController);
    return engineScenario().appController;
}

void setExecuteHeader(id self, SEL selector, const void *header)
{
    recordMessage(self, selector, header);
    raiseIfScripted("setExecuteHeader:");
}

void runUIApplicationMain(id self, SEL selector, int argc, char **argv)
{
    recordMessage(self, selector, argv, argc);
    raiseIfScripted("runUIApplicationMainWithArgc:argv:");
}

// The counting itself is NSObject's: looked up at each call, so it is whatever NSObject does now (for
// a class, what NSObject's class side does).
template <typename Result> Result sendToNSObject(id self, SEL selector)
{
    const Class object = objc_getClass("NSObject");
    const Class counting = class_isMetaClass(object_getClass(self)) ? object_getClass(reinterpret_cast<id>(object)) : object;
    const IMP inherited = class_getMethodImplementation(counting, selector);
    return reinterpret_cast<Result (*)(id, SEL)>(reinterpret_cast<void (*)()>(inherited))(self, selector);
}

id recordRetain(id self, SEL selector)
{
    recordEvent(Event::Kind::Retain, self, selector);
    return sendToNSObject<id>(self, selector);
}

void recordRelease(id self, SEL selector)
{
    recordEvent(Event::Kind::Release, self, selector);
    sendToNSObject<void>(self, selector);
}

id recordAutorelease(id self, SEL selector)
{
    recordEvent(Event::Kind::Autorelease, self, selector);
    return sendToNSObject<id>(self, selector);
}

[[gnu::constructor]] void registerScriptedEngineClass()
{
    Class engine = objc_allocateClassPair(objc_getClass("NSObject"), "ScriptedEngine", 0);
    if (engine == Nil)
        std::abort();
    const Class engineClassSide = object_getClass(reinterpret_cast<id>(engine));
    addMethod(engineClassSide, "getInstance", getInstance, "@@:");
    // The principal class is used as a receiver only; a claim of it would show here.
    addMethod(engineClassSide, "retain", recordRetain, "@@:");
    addMethod(engineClassSide, "release", recordRelease, "v@:");
    addMethod(engine, "appController", appController, "@@:");
    addMethod(engine, "setExecuteHeader:", setExecuteHeader, "v@:^v");
    addMethod(engine, "runUIApplicationMainWithArgc:argv:", runUIApplicationMain, "v@:i^*");
    addMethod(engine, "retain", recordRetain, "@@:");
    addMethod(engine, "release", recordRelease, "v@:");
    addMethod(engine, "autorelease", recordAutorelease, "@@:");
    objc_registerClassPair(engine);
}

} // namespace
