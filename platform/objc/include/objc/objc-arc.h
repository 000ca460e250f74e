// Reference counting and autorelease pools.
//
// objc_retain, objc_release and objc_autorelease send -retain, -release and -autorelease, so a class's
// own overrides see every call. All of them do nothing on nil. Class objects and constant strings are
// immortal: retaining, releasing or autoreleasing them changes nothing.
//
// Ownership: methods of the alloc/new/copy/init families answer +1; every other answer is +0, valid at
// least until the thread's innermost autorelease pool is popped.
#pragma once
#include <objc/objc.h>
#include <objc/objc-export.h>

OBJC_EXPORT id objc_retain(id value);
OBJC_EXPORT void objc_release(id value);
OBJC_EXPORT id objc_autorelease(id value);

// A function that returns an object it no longer keeps hands it back through objc_autoreleaseReturnValue;
// a caller that keeps it claims it at once with objc_retainAutoreleasedReturnValue. The caller then holds
// exactly one reference of its own; the value also sits in the current pool until that pool is popped.
OBJC_EXPORT id objc_autoreleaseReturnValue(id value);
OBJC_EXPORT id objc_retainAutoreleasedReturnValue(id value);

// Pools are per thread and nest. Push answers a token; popping it releases every object autoreleased
// into that pool and into every pool opened inside it and not yet popped, including objects autoreleased
// during the pop, then makes the enclosing pool current. A token that names no open pool of the calling
// thread is a fatal error.
OBJC_EXPORT void *objc_autoreleasePoolPush(void);
OBJC_EXPORT void objc_autoreleasePoolPop(void *token);
