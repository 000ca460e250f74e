// objc_msgSend cast to the exact function type of each message the launcher sends.
#pragma once

#include <objc/message.h>
#include <objc/objc.h>

namespace launcher
{

// Each cast must match the callee's real return and argument types, since objc_msgSend jumps to
// the method with the caller's calling convention.
inline const auto sendReturningObject = reinterpret_cast<id (*)(id, SEL)>(objc_msgSend);
inline const auto sendReturningObjectWithObject = reinterpret_cast<id (*)(id, SEL, id)>(objc_msgSend);
// A message to nil through this cast answers NO.
inline const auto sendReturningBool = reinterpret_cast<BOOL (*)(id, SEL)>(objc_msgSend);
inline const auto sendReturningClass = reinterpret_cast<Class (*)(id, SEL)>(objc_msgSend);
inline const auto sendWithPointer = reinterpret_cast<void (*)(id, SEL, const void *)>(objc_msgSend);
// Matches runUIApplicationMainWithArgc:argv:, an int and a char** with no result.
inline const auto sendWithArguments = reinterpret_cast<void (*)(id, SEL, int, char **)>(objc_msgSend);
inline const auto sendReturningCString = reinterpret_cast<const char *(*)(id, SEL)>(objc_msgSend);

} // namespace launcher
