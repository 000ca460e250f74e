// The method that message-send benchmarks reach, compiled apart so that a direct call is a real call.
#pragma once

#include <objc/objc.h>

long addOne(id self, SEL op, long value);
