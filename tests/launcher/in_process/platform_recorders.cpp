/*
 * Swaps a fixed set of NSObject, NSBundle and NSString methods for recorders while a
 * PlatformRecorders object lives, keeping each replaced IMP in one shared struct. Each recorder
 * logs an Event through record(), lets the scenario raise, then calls the saved original or, for
 * most messages, answers the value the shared PlatformScript holds. For id and Class answers it
 * stores the answer into the log entry at the index record() returned. The constructor clears the
 * script and installs the recorders; the destructor reinstalls the originals and clears the script
 * again. The original* functions call the saved IMPs directly, so they reach neither the log nor
 * the script.
 */
#include "platform_recorders.h"

#include "event_log.h"
#include "object_description.h"
#include "scenario.h"

#include <Foundation/NSString.h>
#include <objc/message.h>
#include <objc/objc-arc.h>
#include <objc/runtime.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace launcher_test {
namespace {

// One script shared by every recorder and handed out by platformScript(); an empty optional lets
// the original answer.
PlatformScript script;

// Filled by the constructor and read by the destructor and the original* functions; nothing resets
// them, so after the destructor they still hold the reinstalled originals.
struct Originals {
    IMP retain = nullptr;
    IMP release = nullptr;
    IMP mainBundle = nullptr;
    IMP bundleWithPath = nullptr;
    IMP bundlePath = nullptr;
    IMP isLoaded = nullptr;
    IMP load = nullptr;
    IMP principalClass = nullptr;
    IMP stringByAppendingString = nullptr;
} originals;

// Class methods such as +mainBundle live on the metaclass, so that is the class to replace them
// on.
Class metaclassOf(Class cls) { return object_getClass(reinterpret_cast<id>(cls)); }

// Both casts go through the generic function pointer type void(*)() rather than casting one
// function type straight to the other.
template <typename Function> IMP asIMP(Function function)
{
    return reinterpret_cast<IMP>(reinterpret_cast<void (*)()>(function));
}

template <typename Function> Function *as(IMP imp) { return reinterpret_cast<Function *>(reinterpret_cast<void (*)()>(imp)); }

// Walks the whole superclass chain, so subclasses count too; if no ScriptedEngine class is
// registered, engine is Nil and the loop ends without a match.
bool isScriptedEngine(id object)
{
    const Class engine = objc_getClass("ScriptedEngine");
    for (Class cls = object_getClass(object); cls != Nil; cls = class_getSuperclass(cls)) {
        if (cls == engine)
            return true;
    }
    return false;
}

void recordClaim(Event::Kind kind, id self, SEL selector)
{
    Event event;
    event.kind = kind;
    event.receiver = self;
    event.receiverDescription = describe(self);
    event.name = sel_getName(selector);
    record(std::move(event));
}

std::size_t recordMessage(id self, SEL selector)
{
    Event event;
    event.kind = Event::Kind::Message;
    event.receiver = self;
    event.receiverDescription = describe(self);
    event.name = sel_getName(selector);
    return record(std::move(event));
}

std::size_t recordMessageWithObject(id self, SEL selector, id argument)
{
    Event event;
    event.kind = Event::Kind::Message;
    event.receiver = self;
    event.receiverDescription = describe(self);
    event.name = sel_getName(selector);
    event.hasArgument = true;
    event.argument = argument;
    event.argumentDescription = describe(argument);
    return record(std::move(event));
}

// Claims. The scripted engine's instances record their own; the counting is the original's.
id recordRetain(id self, SEL selector)
{
    // ScriptedEngine's own -retain logs the claim and then calls whatever NSObject's -retain
    // currently is, which is this recorder, so without the check each engine claim would be logged
    // twice.
    if (!isScriptedEngine(self))
        recordClaim(Event::Kind::Retain, self, selector);
    return as<id(id, SEL)>(originals.retain)(self, selector);
}

void recordRelease(id self, SEL selector)
{
    if (!isScriptedEngine(self))
        recordClaim(Event::Kind::Release, self, selector);
    as<void(id, SEL)>(originals.release)(self, selector);
}

// Messages.
id recordMainBundle(id self, SEL selector)
{
    const std::size_t index = recordMessage(self, selector);
    // std::exchange clears the sentinel, so only the first +mainBundle after a test sets it
    // autoreleases it, into the pool current at that call.
    if (script.poolSentinel != nil)
        objc_autorelease(std::exchange(script.poolSentinel, nil));
    // Logged before raising, so a message that raises still shows in the log.
    raiseIfScripted("mainBundle");
    // An engaged optional that holds nil answers nil; only an empty one falls through to the
    // original.
    const id answer = script.mainBundle ? *script.mainBundle : as<id(id, SEL)>(originals.mainBundle)(self, selector);
    setAnswer(index, answer);
    return answer;
}

id recordBundlePath(id self, SEL selector)
{
    const std::size_t index = recordMessage(self, selector);
    raiseIfScripted("bundlePath");
    const id answer = script.bundlePath ? *script.bundlePath : as<id(id, SEL)>(originals.bundlePath)(self, selector);
    setAnswer(index, answer);
    return answer;
}

id recordStringByAppendingString(id self, SEL selector, id other)
{
    const std::size_t index = recordMessageWithObject(self, selector, other);
    raiseIfScripted("stringByAppendingString:");
    const id answer = script.appendedString ? *script.appendedString
                                            : as<id(id, SEL, id)>(originals.stringByAppendingString)(self, selector, other);
    setAnswer(index, answer);
    return answer;
}

id recordBundleWithPath(id self, SEL selector, id path)
{
    const std::size_t index = recordMessageWithObject(self, selector, path);
    raiseIfScripted("bundleWithPath:");
    // No scripted answer exists for this message; the original always answers.
    const id answer = as<id(id, SEL, id)>(originals.bundleWithPath)(self, selector, path);
    setAnswer(index, answer);
    return answer;
}

BOOL recordIsLoaded(id self, SEL selector)
{
    // The BOOL answer is not written into the log entry, unlike the id and Class answers.
    recordMessage(self, selector);
    raiseIfScripted("isLoaded");
    return script.isLoaded ? *script.isLoaded : as<BOOL(id, SEL)>(originals.isLoaded)(self, selector);
}

BOOL recordLoad(id self, SEL selector)
{
    recordMessage(self, selector);
    raiseIfScripted("load");
    return script.load ? *script.load : as<BOOL(id, SEL)>(originals.load)(self, selector);
}

Class recordPrincipalClass(id self, SEL selector)
{
    const std::size_t index = recordMessage(self, selector);
    raiseIfScripted("principalClass");
    const Class answer = script.principalClass ? *script.principalClass
                                               : as<Class(id, SEL)>(originals.principalClass)(self, selector);
    setAnswer(index, answer);
    return answer;
}

// One swapped method: types is the encoding given to class_replaceMethod, and original points into
// originals, where the old IMP is kept.
struct Replacement {
    Class cls;
    const char *selector;
    IMP recorder;
    const char *types;
    IMP *original;
};

// Built fresh on each call, so the constructor and destructor walk the same entries; BOOL answers
// are encoded as C, an unsigned char.
std::vector<Replacement> replacements()
{
    const Class object = objc_getClass("NSObject");
    const Class bundle = objc_getClass("NSBundle");
    const Class string = objc_getClass("NSString");
    return {
        {object, "retain", asIMP(recordRetain), "@@:", &originals.retain},
        {object, "release", asIMP(recordRelease), "v@:", &originals.release},
        {metaclassOf(bundle), "mainBundle", asIMP(recordMainBundle), "@@:", &originals.mainBundle},
        {metaclassOf(bundle), "bundleWithPath:", asIMP(recordBundleWithPath), "@@:@", &originals.bundleWithPath},
        {bundle, "bundlePath", asIMP(recordBundlePath), "@@:", &originals.bundlePath},
        {bundle, "isLoaded", asIMP(recordIsLoaded), "C@:", &originals.isLoaded},
        {bundle, "load", asIMP(recordLoad), "C@:", &originals.load},
        {bundle, "principalClass", asIMP(recordPrincipalClass), "#@:", &originals.principalClass},
        {string, "stringByAppendingString:", asIMP(recordStringByAppendingString), "@@:@",
         &originals.stringByAppendingString},
    };
}

} // namespace

PlatformRecorders::PlatformRecorders()
{
    // Cleared first, so values a previous test scripted do not carry over; tests must fill the
    // script after constructing.
    script = {};
    for (const Replacement &replacement : replacements()) {
        const SEL selector = sel_registerName(replacement.selector);
        // The original must be the class's own method: replacing an inherited one would add a new one.
        *replacement.original = method_getImplementation(class_getInstanceMethod(replacement.cls, selector));
        // Aborts rather than install a recorder that has no original to forward to.
        if (*replacement.original == nullptr)
            std::abort();
        class_replaceMethod(replacement.cls, selector, replacement.recorder, replacement.types);
    }
}

PlatformRecorders::~PlatformRecorders()
{
    // Reinstalls each saved IMP under the same selector and types it was replaced under.
    for (const Replacement &replacement : replacements())
        class_replaceMethod(replacement.cls, sel_registerName(replacement.selector), *replacement.original,
                            replacement.types);
    script = {};
}

PlatformScript &platformScript() { return script; }

// Straight to the originals while they are replaced, so that neither the log nor the script is involved.
id originalMainBundle()
{
    const id bundleClass = reinterpret_cast<id>(objc_getClass("NSBundle"));
    const SEL selector = sel_registerName("mainBundle");
    // Before any PlatformRecorders exists the saved IMP is null, so an ordinary message send
    // reaches the platform's method.
    if (originals.mainBundle != nullptr)
        return as<id(id, SEL)>(originals.mainBundle)(bundleClass, selector);
    return reinterpret_cast<id (*)(id, SEL)>(objc_msgSend)(bundleClass, selector);
}

id originalBundlePath(id bundle)
{
    const SEL selector = sel_registerName("bundlePath");
    if (originals.bundlePath != nullptr)
        return as<id(id, SEL)>(originals.bundlePath)(bundle, selector);
    return reinterpret_cast<id (*)(id, SEL)>(objc_msgSend)(bundle, selector);
}

id originalBundleWithPath(id path)
{
    const id bundleClass = reinterpret_cast<id>(objc_getClass("NSBundle"));
    const SEL selector = sel_registerName("bundleWithPath:");
    if (originals.bundleWithPath != nullptr)
        return as<id(id, SEL, id)>(originals.bundleWithPath)(bundleClass, selector, path);
    return reinterpret_cast<id (*)(id, SEL, id)>(objc_msgSend)(bundleClass, selector, path);
}

} // namespace launcher_test
