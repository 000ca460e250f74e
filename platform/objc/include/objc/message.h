// Message sending. objc_msgSend is declared without a prototype of its own, as on the real platform:
// every caller casts it to the exact function type of the method it sends, for example
//
//     auto send = reinterpret_cast<id (*)(id, SEL, id)>(objc_msgSend);
//     id answer = send(receiver, sel_registerName("stringByAppendingString:"), other);
//
// On x86-64, methods that return a large struct in memory (through a hidden pointer in the first argument
// register) are not supported through objc_msgSend; look up their IMP with objc_msg_lookup and call it
// directly. On AArch64 the result's address travels in x8, which the trampoline keeps, so they work.
#pragma once
#include <objc/gnu_runtime_headers.h>
#include OBJC_GNU_MESSAGE_HEADER
#include <objc/objc-export.h>

OBJC_EXPORT void objc_msgSend(void);
