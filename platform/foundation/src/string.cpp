// NSString: immutable UTF-8 text stored inline after the object's instance variables, so a string is one
// allocation and needs no -dealloc of its own. Answers that are not of the alloc/new/copy/init families
// come back autoreleased (+0), as on the real platform.
#include "class_building.h"
#include "registration.h"
#include "strings.h"

#include <objc/objc-arc.h>

#include <cstring>
#include <stdexcept>

namespace foundation {
namespace {

using foundation_detail::StringLayout;

// Set once by registerStringClasses; newStringFromParts, stringText and NSConstantStringClass
// depend on registration having run first.
Class stringClass = Nil;

// Reads the instance variables through the C++ StringLayout, whose offsets registerStringClasses
// checks against the runtime's after registration.
StringLayout *layout(id object) { return reinterpret_cast<StringLayout *>(object); }

std::string_view textOf(id string)
{
    const StringLayout *s = layout(string);
    // A string whose bytes pointer is null reads as empty instead of as a view over null.
    return s->bytes == nullptr ? std::string_view{} : std::string_view{s->bytes, s->byteLength};
}

id newStringFromParts(std::string_view first, std::string_view second, std::size_t utf16Length)
{
    const std::size_t byteLength = first.size() + second.size();
    // The extra bytes hold the text plus its terminating NUL; for "ab" and "cd", byteLength is 4
    // and 5 extra bytes are asked for.
    id string = class_createInstance(stringClass, byteLength + 1);
    if (string == nil)
        throw std::bad_alloc();
    // The text starts where the instance variables end, at the class's instance size.
    char *bytes = reinterpret_cast<char *>(string) + class_getInstanceSize(stringClass);
    // An empty view may hold no pointer at all, and memcpy wants one even for no bytes.
    if (!first.empty())
        std::memcpy(bytes, first.data(), first.size());
    if (!second.empty())
        std::memcpy(bytes + first.size(), second.data(), second.size());
    bytes[byteLength] = '\0';
    StringLayout *s = layout(string);
    s->bytes = bytes;
    s->byteLength = byteLength;
    // utf16Length is taken from the caller as given, never recounted here.
    s->utf16Length = utf16Length;
    return string;
}

id stringWithUTF8String(id, SEL, const char *text)
{
    if (text == nullptr)
        throw std::invalid_argument("*** +[NSString stringWithUTF8String:]: NULL cString");
    // newString answers +1 or nil for invalid UTF-8; autoreleasing hands the caller +0, and nil
    // passes through unchanged.
    return objc_autorelease(newString(text));
}

// A string without bytes answers "" so callers never receive null.
const char *utf8String(id self, SEL) { return layout(self)->bytes == nullptr ? "" : layout(self)->bytes; }

// Counted in UTF-16 units once, at creation.
std::size_t length(id self, SEL) { return layout(self)->utf16Length; }

BOOL isEqualToString(id self, SEL, id other)
{
    std::string_view otherText;
    // Compares bytes; it also serves isEqual:, so nil or a non-string answers NO.
    return other != nil && stringText(other, otherText) && textOf(self) == otherText ? YES : NO;
}

id stringByAppendingString(id self, SEL, id other)
{
    std::string_view otherText;
    if (other == nil)
        throw std::invalid_argument("*** -[NSString stringByAppendingString:]: nil argument");
    if (!stringText(other, otherText))
        throw std::invalid_argument("*** -[NSString stringByAppendingString:]: argument is not a string");
    // The UTF-16 lengths are summed rather than recounted, since joining two whole UTF-8 texts
    // adds their units: 2 and 3 give 5.
    return objc_autorelease(
        newStringFromParts(textOf(self), otherText, layout(self)->utf16Length + layout(other)->utf16Length));
}

// Constant strings are immortal: they never count references and are never freed.
id constantRetain(id self, SEL) { return self; }
void constantRelease(id, SEL) {}
// The largest count, since the object is never freed.
std::uintptr_t constantRetainCount(id, SEL) { return UINTPTR_MAX; }
void constantDealloc(id, SEL) {}

} // namespace

bool isKindOfClass(id object, Class cls)
{
    // Walks the superclass chain up from the object's own class until Nil.
    for (Class c = object_getClass(object); c != Nil; c = class_getSuperclass(c)) {
        if (c == cls)
            return true;
    }
    return false;
}

bool stringText(id object, std::string_view &text)
{
    if (object == nil || !isKindOfClass(object, stringClass))
        return false;
    text = textOf(object);
    return true;
}

id newString(std::string_view text)
{
    const std::size_t utf16Length = foundation_detail::utf16LengthOfUTF8(text.data(), text.size());
    // SIZE_MAX marks text that is not valid UTF-8.
    if (utf16Length == SIZE_MAX)
        return nil;
    return newStringFromParts(text, {}, utf16Length);
}

void registerStringClasses()
{
    stringClass = allocateSubclass("NSObject", "NSString");
    // Instance variables can be added only before objc_registerClassPair; their offsets are known,
    // and checked, only after.
    addWordIvar(stringClass, "_bytes", "*");
    addWordIvar(stringClass, "_byteLength", "Q");
    addWordIvar(stringClass, "_utf16Length", "Q");
    addClassMethod(stringClass, "stringWithUTF8String:", stringWithUTF8String, "@@:*");
    addMethod(stringClass, "UTF8String", utf8String, "*@:");
    addMethod(stringClass, "length", length, "Q@:");
    addMethod(stringClass, "isEqual:", isEqualToString, "C@:@");
    addMethod(stringClass, "isEqualToString:", isEqualToString, "C@:@");
    addMethod(stringClass, "stringByAppendingString:", stringByAppendingString, "@@:@");
    objc_registerClassPair(stringClass);
    checkIvarOffset(stringClass, "_bytes", offsetof(StringLayout, bytes));
    checkIvarOffset(stringClass, "_utf16Length", offsetof(StringLayout, utf16Length));

    // NSConstantString must come after NSString is registered, because allocateSubclass finds its
    // superclass by name.
    Class constantClass = allocateSubclass("NSString", "NSConstantString");
    addMethod(constantClass, "retain", constantRetain, "@@:");
    addMethod(constantClass, "release", constantRelease, "v@:");
    addMethod(constantClass, "autorelease", constantRetain, "@@:");
    addMethod(constantClass, "retainCount", constantRetainCount, "Q@:");
    addMethod(constantClass, "dealloc", constantDealloc, "v@:");
    objc_registerClassPair(constantClass);
}

} // namespace foundation

Class NSConstantStringClass(void)
{
    // The lookup runs on the first call and is cached; a call before load-time registration would
    // cache Nil.
    static Class constantClass = objc_getClass("NSConstantString");
    return constantClass;
}
