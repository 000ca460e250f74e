// Foundation's classes are registered once, at load time, by foundation_init.cpp.
#pragma once

namespace foundation {

void registerStringClasses();
void registerBundleClass();

} // namespace foundation
