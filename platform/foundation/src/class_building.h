// Small helpers for the classes that Foundation registers at load time.
#pragma once

#include <objc/message.h>
#include <objc/runtime.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace foundation {

[[noreturn]] inline void classBuildingFailed(const char *what, const char *name)
{
    std::fprintf(stderr, "Foundation: cannot %s %s\n", what, name);
    std::abort();
}

template <typename Function> void addMethod(Class cls, const char *name, Function function, const char *types)
{
    if (!class_addMethod(cls, sel_registerName(name), reinterpret_cast<IMP>(reinterpret_cast<void (*)()>(function)), types))
        classBuildingFailed("add method", name);
}

template <typename Function> void addClassMethod(Class cls, const char *name, Function function, const char *types)
{
    addMethod(object_getClass(reinterpret_cast<id>(cls)), name, function, types);
}

inline void addWordIvar(Class cls, const char *name, const char *type)
{
    if (!class_addIvar(cls, name, sizeof(void *), 3, type))
        classBuildingFailed("add instance variable", name);
}

// Checks, once the class is registered (offsets are known only then), that an instance variable sits
// where the C++ layout that reads it expects it.
inline void checkIvarOffset(Class cls, const char *name, std::ptrdiff_t expectedOffset)
{
    Ivar ivar = class_getInstanceVariable(cls, name);
    if (ivar == nullptr || ivar_getOffset(ivar) != expectedOffset)
        classBuildingFailed("place instance variable", name);
}

inline Class allocateSubclass(const char *superclassName, const char *name)
{
    Class cls = objc_allocateClassPair(objc_getClass(superclassName), name, 0);
    if (cls == Nil)
        classBuildingFailed("create class", name);
    return cls;
}

// Runs the superclass's -dealloc, which ends with freeing the object.
inline void deallocAsSuperclass(id self, Class cls)
{
    objc_super super{self, class_getSuperclass(cls)};
    SEL dealloc = sel_registerName("dealloc");
    reinterpret_cast<void (*)(id, SEL)>(reinterpret_cast<void (*)()>(objc_msg_lookup_super(&super, dealloc)))(self, dealloc);
}

bool isKindOfClass(id object, Class cls);

} // namespace foundation
