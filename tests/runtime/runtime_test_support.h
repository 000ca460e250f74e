// What the runtime tests share: sending a message from C++, building classes at run time, and an
// object whose -dealloc the test can watch.
#pragma once

#include "pool_scope.h"

#include <objc/message.h>
#include <objc/objc-arc.h>
#include <objc/runtime.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

namespace runtime_test {

// objc_msgSend cast to the exact type of the method sent; the parameter types are spelled out by the
// caller so that an argument is never passed in a narrower or different register than the method reads.
template <typename Result, typename... Parameters> auto messenger()
{
    return reinterpret_cast<Result (*)(id, SEL, Parameters...)>(objc_msgSend);
}

template <typename Result, typename... Parameters, typename... Arguments>
Result send(id receiver, const char *selector, Arguments... arguments)
{
    static_assert(sizeof...(Parameters) == sizeof...(Arguments), "spell out one parameter type per argument");
    return messenger<Result, Parameters...>()(receiver, sel_registerName(selector),
                                              static_cast<Parameters>(arguments)...);
}

inline id asId(Class cls) { return reinterpret_cast<id>(cls); }
inline Class rootClass() { return objc_getClass("NSObject"); }
inline Class metaclassOf(Class cls) { return object_getClass(asId(cls)); }

// Allocates (does not register) a class whose name no other test uses: the runtime never forgets one.
Class allocateUniqueClass(const std::string &stem, Class superclass = rootClass());

template <typename Function> void addMethod(Class cls, const char *selector, Function function, const char *types)
{
    class_addMethod(cls, sel_registerName(selector), reinterpret_cast<IMP>(reinterpret_cast<void (*)()>(function)),
                    types);
}

// Sends -dealloc to the superclass of definingClass, as a subclass's -dealloc must end.
void deallocAsSuperclass(id self, Class definingClass);

std::uintptr_t retainCountOf(id object);

// Watches one object's -dealloc: how often it ran, and what to do while it runs.
struct DeallocProbe {
    std::atomic<int> deallocs{0};
    std::function<void()> duringDealloc;
};

// A new object (+1) whose -dealloc counts into the probe, runs its hook, then frees through the root.
id newProbedObject(DeallocProbe &probe);

using test_support::PoolScope;

} // namespace runtime_test
