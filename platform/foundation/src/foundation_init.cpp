// Load-time set-up: the library's constructor registers Foundation's classes. It runs after the runtime
// layer's (a dependency) and before any framework or executable linked against Foundation runs code.
#include "registration.h"

namespace {
[[gnu::constructor]] void registerFoundationClasses()
{
    foundation::registerStringClasses();
    foundation::registerBundleClass();
}
} // namespace
