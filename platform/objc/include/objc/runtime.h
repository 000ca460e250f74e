// The GNU runtime's introspection and class-building interface (objc_getClass, sel_registerName,
// objc_allocateClassPair, class_addMethod, ...), usable from C++ with g++ and clang++ alike.
#pragma once
#include <objc/gnu_runtime_headers.h>
#include OBJC_GNU_RUNTIME_HEADER
#include <objc/objc-export.h>
