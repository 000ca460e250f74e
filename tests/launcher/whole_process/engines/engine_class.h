// Building the principal class of a test engine framework at load time, as a framework's class
// registration would.
#pragma once

#include <objc/runtime.h>

#include <cstdlib>

namespace launcher_test {

template <typename Function> void addMethod(Class cls, const char *name, Function function, const char *types)
{
    if (!class_addMethod(cls, sel_registerName(name), reinterpret_cast<IMP>(reinterpret_cast<void (*)()>(function)),
                         types))
        std::abort();
}

template <typename Function> void addClassMethod(Class cls, const char *name, Function function, const char *types)
{
    addMethod(object_getClass(reinterpret_cast<id>(cls)), name, function, types);
}

inline Class newEngineClass(const char *name)
{
    const Class cls = objc_allocateClassPair(objc_getClass("NSObject"), name, 0);
    if (cls == Nil)
        std::abort();
    return cls;
}

} // namespace launcher_test
