// Unknown selectors. Left alone, the GNU runtime answers them through -forward:: and aborts the process
// from inside the runtime. The hook below hands back a method that raises a C++ exception instead, worded
// as the real platform words it. The exception is raised by that method, after the trampoline has
// tail-jumped to it, so it unwinds straight into the sender.
#include "runtime_layer.h"

#include <objc/message.h>

#include <cstdio>
#include <stdexcept>

namespace objc_layer {
namespace {

[[noreturn]] void raiseUnrecognizedSelector(id self, SEL op, ...)
{
    Class cls = object_getClass(self);
    const bool toClass = class_isMetaClass(cls);
    char text[512];
    std::snprintf(text, sizeof text, "%c[%s %s]: unrecognized selector sent to %s %p", toClass ? '+' : '-',
                  toClass ? class_getName(reinterpret_cast<Class>(self)) : class_getName(cls), sel_getName(op),
                  toClass ? "class" : "instance", static_cast<void *>(self));
    throw std::invalid_argument(text);
}

IMP forwardingImplementation(id, SEL) { return reinterpret_cast<IMP>(reinterpret_cast<void (*)()>(raiseUnrecognizedSelector)); }

} // namespace

void installForwardingHook() { __objc_msg_forward2 = forwardingImplementation; }

} // namespace objc_layer
