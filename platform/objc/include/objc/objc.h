// id, Class, SEL, BOOL, nil: the GNU runtime's own definitions.
#pragma once
#include <objc/gnu_runtime_headers.h>
#include OBJC_GNU_OBJC_HEADER
