// The reference-counting entry points. Each one sends the message rather than touching the count, so a
// class's own -retain/-release/-autorelease (an immortal string, a test that records every call) sees
// every call made through them.
//
// The return-value hand-over is plain autorelease + retain: the caller ends with exactly one reference of
// its own, and the pool holds the callee's until it is popped. No hand-over optimisation is attempted, as
// one that guessed wrong would leak an unclaimed value or release one twice.
#include "runtime_layer.h"

#include <objc/objc-arc.h>

using objc_layer::selectors;
using objc_layer::sendPlain;

id objc_retain(id value)
{
    if (value != nil)
        sendPlain(value, selectors.retain);
    return value;
}

void objc_release(id value)
{
    if (value != nil)
        sendPlain(value, selectors.release);
}

id objc_autorelease(id value)
{
    if (value != nil)
        sendPlain(value, selectors.autorelease);
    return value;
}

id objc_autoreleaseReturnValue(id value) { return objc_autorelease(value); }

id objc_retainAutoreleasedReturnValue(id value) { return objc_retain(value); }
