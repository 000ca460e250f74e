// What the runtime layer's own files share: the root object's layout, the selectors the reference
// counting entry points send, and the pieces that the load-time set-up wires together.
#pragma once

#include <objc/message.h>
#include <objc/runtime.h>

#include <atomic>
#include <cstdint>

namespace objc_layer {

// Every object starts with the root class's two instance variables. The retain count is stored as the
// number of references beyond the first, so a freshly zero-filled instance holds exactly one.
struct RootObject {
    Class isa;
    std::atomic<std::uintptr_t> extraReferences;
};

inline RootObject *rootObject(id object) { return reinterpret_cast<RootObject *>(object); }

struct CommonSelectors {
    SEL alloc, init, retain, release, autorelease, dealloc;
};
extern CommonSelectors selectors;

// Sends a message that takes no argument, looking the method up directly (no trampoline needed here).
inline id sendPlain(id receiver, SEL op)
{
    return reinterpret_cast<id (*)(id, SEL)>(reinterpret_cast<void (*)()>(objc_msg_lookup(receiver, op)))(receiver, op);
}

void registerCommonSelectors();
void buildRootClass();
void installForwardingHook();
void addToCurrentPool(id object);

} // namespace objc_layer
