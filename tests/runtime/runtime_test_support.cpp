#include "runtime_test_support.h"

namespace runtime_test {

Class allocateUniqueClass(const std::string &stem, Class superclass)
{
    static std::atomic<int> serial{0};
    const std::string name = stem + "_" + std::to_string(serial.fetch_add(1));
    return objc_allocateClassPair(superclass, name.c_str(), 0);
}

void deallocAsSuperclass(id self, Class definingClass)
{
    objc_super super{self, class_getSuperclass(definingClass)};
    SEL dealloc = sel_registerName("dealloc");
    reinterpret_cast<void (*)(id, SEL)>(reinterpret_cast<void (*)()>(objc_msg_lookup_super(&super, dealloc)))(
        self, dealloc);
}

std::uintptr_t retainCountOf(id object) { return send<std::uintptr_t>(object, "retainCount"); }

namespace {

DeallocProbe *probeOf(id object) { return *static_cast<DeallocProbe **>(object_getIndexedIvars(object)); }

Class probedObjectClass();

void probedDealloc(id self, SEL)
{
    DeallocProbe *probe = probeOf(self);
    // A second -dealloc is counted for the test to report, but must not free the memory twice.
    if (probe->deallocs.fetch_add(1) != 0)
        return;
    if (probe->duringDealloc)
        probe->duringDealloc();
    deallocAsSuperclass(self, probedObjectClass());
}

Class probedObjectClass()
{
    static Class cls = [] {
        Class made = objc_allocateClassPair(rootClass(), "ProbedObject", 0);
        addMethod(made, "dealloc", probedDealloc, "v@:");
        objc_registerClassPair(made);
        return made;
    }();
    return cls;
}

} // namespace

id newProbedObject(DeallocProbe &probe)
{
    // The probe's address rides in the bytes past the instance variables, so no ivar offset is needed.
    id object = class_createInstance(probedObjectClass(), sizeof(DeallocProbe *));
    *static_cast<DeallocProbe **>(object_getIndexedIvars(object)) = &probe;
    return object;
}

} // namespace runtime_test
