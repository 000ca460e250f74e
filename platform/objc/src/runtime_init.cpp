// Load-time set-up of the runtime layer. It runs as the library's constructor, so before the
// constructors of any framework or executable linked against it, and before anything can send a message.
#include "runtime_layer.h"

namespace objc_layer {

CommonSelectors selectors;

void registerCommonSelectors()
{
    selectors.alloc = sel_registerName("alloc");
    selectors.init = sel_registerName("init");
    selectors.retain = sel_registerName("retain");
    selectors.release = sel_registerName("release");
    selectors.autorelease = sel_registerName("autorelease");
    selectors.dealloc = sel_registerName("dealloc");
}

namespace {
[[gnu::constructor]] void initializeRuntimeLayer()
{
    installForwardingHook();
    registerCommonSelectors();
    buildRootClass();
}
} // namespace

} // namespace objc_layer
