// The root class NSObject, built at load time through the GNU runtime's class-building interface.
//
// Why it is built this way (each point is a trap of the GNU runtime):
// - A root class made at run time has instance size 0, so the class pointer is added as the first
//   instance variable, followed by the retain count; both must sit where RootObject says.
// - The metaclass of a run-time root class inherits from the runtime's own Object class and receives
//   copies of the root's instance methods only when the class is registered. So every instance method is
//   added before registration, and the class side gets its own +retain, +release, +autorelease,
//   +retainCount and +class: the copied instance versions would count references inside the class
//   structure. Class objects are immortal.
// - An exception thrown out of +initialize leaves the runtime's lock held; the root class has none.
// - class_addMethod needs a type string, even though nothing here reads it back.
#include "fatal.h"
#include "runtime_layer.h"

#include <objc/objc-arc.h>

#include <cstddef>
#include <cstdint>

namespace objc_layer {
namespace {

constexpr std::uintptr_t immortalRetainCount = UINTPTR_MAX;

id allocInstance(id self, SEL) { return class_createInstance(reinterpret_cast<Class>(self), 0); }

id allocAndInit(id self, SEL)
{
    id object = sendPlain(self, selectors.alloc);
    return object == nil ? nil : sendPlain(object, selectors.init);
}

id init(id self, SEL) { return self; }

// While -dealloc runs, the count holds this mark: a -dealloc may hand self to code that retains and
// releases it, and that must neither revive the object nor start a second -dealloc.
constexpr std::uintptr_t deallocating = UINTPTR_MAX;

id retain(id self, SEL)
{
    auto &count = rootObject(self)->extraReferences;
    std::uintptr_t current = count.load(std::memory_order_relaxed);
    while (current != deallocating &&
           !count.compare_exchange_weak(current, current + 1, std::memory_order_relaxed))
        ;
    return self;
}

void release(id self, SEL)
{
    auto &count = rootObject(self)->extraReferences;
    std::uintptr_t current = count.load(std::memory_order_relaxed);
    // Acquire as well as release: whoever drops the last reference must see every write made through the
    // others before -dealloc. On the exchange itself rather than a fence, which ThreadSanitizer cannot follow.
    do {
        if (current == deallocating)
            return;
    } while (!count.compare_exchange_weak(current, current == 0 ? deallocating : current - 1,
                                          std::memory_order_acq_rel, std::memory_order_relaxed));
    if (current == 0)
        sendPlain(self, selectors.dealloc);
}

id autorelease(id self, SEL)
{
    addToCurrentPool(self);
    return self;
}

void dealloc(id self, SEL) { object_dispose(self); }

std::uintptr_t retainCount(id self, SEL)
{
    return rootObject(self)->extraReferences.load(std::memory_order_relaxed) + 1;
}

Class classOfInstance(id self, SEL) { return object_getClass(self); }

Class classItself(id self, SEL) { return reinterpret_cast<Class>(self); }

BOOL isEqual(id self, SEL, id other) { return self == other ? YES : NO; }

BOOL respondsToSelector(id self, SEL, SEL query)
{
    return query != nullptr && class_respondsToSelector(object_getClass(self), query) ? YES : NO;
}

id immortalRetain(id self, SEL) { return self; }

void immortalRelease(id, SEL) {}

std::uintptr_t immortalCount(id, SEL) { return immortalRetainCount; }

template <typename Function> void addMethod(Class cls, const char *name, Function function, const char *types)
{
    if (!class_addMethod(cls, sel_registerName(name), reinterpret_cast<IMP>(reinterpret_cast<void (*)()>(function)), types))
        objc_layer_fatal("cannot add %s to the root class", name);
}

void addWordIvar(Class cls, const char *name, const char *type)
{
    if (!class_addIvar(cls, name, sizeof(void *), 3, type))
        objc_layer_fatal("cannot add instance variable %s to the root class", name);
}

// Instance variables have no offset the runtime will tell until the class is registered.
void checkIvarOffset(Class cls, const char *name, std::ptrdiff_t expectedOffset)
{
    Ivar ivar = class_getInstanceVariable(cls, name);
    if (ivar == nullptr || ivar_getOffset(ivar) != expectedOffset)
        objc_layer_fatal("instance variable %s of the root class is not where the layer expects it", name);
}

} // namespace

void buildRootClass()
{
    Class root = objc_allocateClassPair(Nil, "NSObject", 0);
    if (root == Nil)
        objc_layer_fatal("cannot create the root class NSObject (is another class of that name loaded?)");
    Class meta = object_getClass(reinterpret_cast<id>(root));

    addWordIvar(root, "isa", "#");
    addWordIvar(root, "_extraReferences", "Q");

    addMethod(root, "init", init, "@@:");
    addMethod(root, "retain", retain, "@@:");
    addMethod(root, "release", release, "v@:");
    addMethod(root, "autorelease", autorelease, "@@:");
    addMethod(root, "dealloc", dealloc, "v@:");
    addMethod(root, "retainCount", retainCount, "Q@:");
    addMethod(root, "class", classOfInstance, "#@:");
    addMethod(root, "isEqual:", isEqual, "C@:@");
    addMethod(root, "respondsToSelector:", respondsToSelector, "C@::");

    addMethod(meta, "alloc", allocInstance, "@@:");
    addMethod(meta, "new", allocAndInit, "@@:");
    addMethod(meta, "retain", immortalRetain, "@@:");
    addMethod(meta, "release", immortalRelease, "v@:");
    addMethod(meta, "autorelease", immortalRetain, "@@:");
    addMethod(meta, "retainCount", immortalCount, "Q@:");
    addMethod(meta, "class", classItself, "#@:");

    objc_registerClassPair(root);
    checkIvarOffset(root, "isa", offsetof(RootObject, isa));
    checkIvarOffset(root, "_extraReferences", offsetof(RootObject, extraReferences));
}

} // namespace objc_layer
