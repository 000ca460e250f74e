// Message sending. objc_msgSend is declared without a prototype of its own, as on the real platform:
// every caller casts it to the exact function type of the method it sends, for example
//
//     auto send = reinterpret_cast<id (*)(id, SEL, id)>(objc_msgSend);
//     id answer = send(receiver, sel_registerName("stringByAppendingString:"), other);
//
// Methods that return a large struct in memory (through a hidden pointer argument) are not supported
// through objc_msgSend; look up their IMP with objc_msg_lookup and call it directly.
#pragma once
#include <objc/gnu_runtime_headers.h>
#include OBJC_GNU_MESSAGE_HEADER
#include <objc/objc-export.h>

OBJC_EXPORT void objc_msgSend(void);
