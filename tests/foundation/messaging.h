// Sending messages from C++: objc_msgSend cast to the exact function type of each call.
#pragma once

#include "pool_scope.h"

#include <Foundation/NSString.h>
#include <objc/message.h>
#include <objc/objc-arc.h>
#include <objc/runtime.h>

#include <string>

namespace foundation_test {

// objc_msgSend is cast to Result(id, SEL, Arguments...) so arguments and result travel as that
// exact function type would pass them. Result defaults to id, and the selector is registered by
// name on every call.
template <typename Result = id, typename... Arguments>
Result send(id receiver, const char *selector, Arguments... arguments)
{
    return reinterpret_cast<Result (*)(id, SEL, Arguments...)>(objc_msgSend)(receiver, sel_registerName(selector),
                                                                             arguments...);
}

inline id classNamed(const char *name) { return reinterpret_cast<id>(objc_getClass(name)); }

inline id string(const char *text) { return send(classNamed("NSString"), "stringWithUTF8String:", text); }

// Copies the UTF8String bytes into a std::string.
inline std::string text(id string) { return send<const char *>(string, "UTF8String"); }

inline id bundleAt(id path) { return send(classNamed("NSBundle"), "bundleWithPath:", path); }

inline id bundleAt(const std::string &path) { return bundleAt(string(path.c_str())); }

using test_support::PoolScope;

} // namespace foundation_test
