// What Foundation's own files need of NSString.
#pragma once

#include <Foundation/NSString.h>

#include <string_view>

namespace foundation {

// A new string with the given text (+1), or nil when the text is not valid UTF-8.
id newString(std::string_view text);

// Sets text to the text of an NSString; answers false, leaving text alone, when the object is not one.
bool stringText(id object, std::string_view &text);

} // namespace foundation
