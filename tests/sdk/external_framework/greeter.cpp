// ExternalGreeter: +greetingFor:(NSString *)name answers "hello, <name>" (+0).
#include <Foundation/NSString.h>
#include <objc/message.h>
#include <objc/runtime.h>

#include <cstdlib>

namespace {

// Installed as a class method, so the receiver is the class and is ignored. The concatenation is
// returned without a retain, keeping the answer at +0.
id greetingFor(id, SEL, id name)
{
    return reinterpret_cast<id (*)(id, SEL, id)>(objc_msgSend)(NSSTR("hello, "),
                                                               sel_registerName("stringByAppendingString:"), name);
}

// Runs when the framework's shared object is loaded, so the class exists as soon as NSBundle loads
// it; any failure aborts the process.
[[gnu::constructor]] void registerExternalGreeter()
{
    Class greeter = objc_allocateClassPair(objc_getClass("NSObject"), "ExternalGreeter", 0);
    if (greeter == Nil)
        std::abort();
    // Added to the metaclass, which makes greetingFor: a class method. "@@:@" means an id result
    // from self, _cmd and one id argument.
    if (!class_addMethod(object_getClass(reinterpret_cast<id>(greeter)), sel_registerName("greetingFor:"),
                         reinterpret_cast<IMP>(reinterpret_cast<void (*)()>(greetingFor)), "@@:@"))
        std::abort();
    objc_registerClassPair(greeter);
}

} // namespace
