// Replacing a method's implementation, so that every class using the method sees the new one.
//
// The GNU runtime writes a new implementation only into the dispatch table of the class that defines
// the method. A subclass whose table already holds its own copy of that slot (one that has been messaged
// and has methods of its own, as NSString and NSBundle do) keeps calling the old implementation. So a
// -retain replaced on NSObject to record every call would miss most objects. These definitions take the
// place of the runtime's own (this library comes before libobjc in the lookup order), call them, then
// rebuild the tables of the class that owns the method and of all its subclasses.
#include "fatal.h"

#include <objc/objc-export.h>
#include <objc/runtime.h>

#include <dlfcn.h>

#include <cstdlib>
#include <initializer_list>

extern "C" void __objc_update_dispatch_table_for_class(Class cls); // exported by libobjc, not declared

namespace objc_layer {
namespace {

// The runtime's own definition of a function this file replaces.
template <typename Function> Function runtimeDefinition(const char *name)
{
    Dl_info runtime;
    void *handle = nullptr;
    if (dladdr(reinterpret_cast<void *>(&objc_getClass), &runtime) != 0)
        handle = dlopen(runtime.dli_fname, RTLD_LAZY | RTLD_NOLOAD);
    void *symbol = handle == nullptr ? nullptr : dlsym(handle, name);
    if (symbol == nullptr)
        objc_layer_fatal("cannot find the runtime's own %s", name);
    return reinterpret_cast<Function>(symbol);
}

bool definesMethod(Class cls, Method method)
{
    unsigned count = 0;
    Method *methods = class_copyMethodList(cls, &count);
    bool found = false;
    for (unsigned index = 0; index < count && !found; ++index)
        found = methods[index] == method;
    std::free(methods);
    return found;
}

// Rebuilds the dispatch tables of the class (or metaclass) defining the method, and its subclasses'.
void refreshTablesUsing(Method method)
{
    const int classCount = objc_getClassList(nullptr, 0);
    Class *classes = static_cast<Class *>(std::malloc(sizeof(Class) * static_cast<unsigned>(classCount)));
    const int listed = objc_getClassList(classes, classCount);
    for (int index = 0; index < listed; ++index) {
        for (Class side : {classes[index], object_getClass(reinterpret_cast<id>(classes[index]))}) {
            if (definesMethod(side, method))
                __objc_update_dispatch_table_for_class(side);
        }
    }
    std::free(classes);
}

} // namespace
} // namespace objc_layer

// class_replaceMethod reaches this too when the class already defines the method.
OBJC_EXPORT IMP method_setImplementation(Method method, IMP implementation)
{
    static const auto runtimeSetImplementation =
        objc_layer::runtimeDefinition<IMP (*)(Method, IMP)>("method_setImplementation");
    const IMP previous = runtimeSetImplementation(method, implementation);
    if (previous != nullptr)
        objc_layer::refreshTablesUsing(method);
    return previous;
}
