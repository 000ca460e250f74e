// NSString: immutable UTF-8 strings, used through messages (+stringWithUTF8String:, -UTF8String,
// -length, -isEqual:, -isEqualToString:, -stringByAppendingString:).
//
// NSSTR("text") is a constant string: an NSString that lives in the static storage of the image that
// names it, is never allocated or freed, and ignores retain, release and autorelease. The text must be
// valid UTF-8; that is checked at compile time.
#pragma once

#include <objc/objc-export.h>
#include <objc/objc.h>

#include <cstddef>
#include <cstdint>

// The class of constant strings, registered by Foundation at load time.
OBJC_EXPORT Class NSConstantStringClass(void);

namespace foundation_detail {

// The instance layout of every NSString: the root object's two words, then the text.
struct StringLayout {
    Class isa;
    std::uintptr_t extraReferences;
    const char *bytes;        // NUL-terminated UTF-8
    std::size_t byteLength;   // without the NUL
    std::size_t utf16Length;  // what -length answers, as on the real platform
};

// Counts the UTF-16 code units of valid UTF-8 text; answers SIZE_MAX when the text is not valid UTF-8.
constexpr std::size_t utf16LengthOfUTF8(const char *text, std::size_t byteLength)
{
    std::size_t units = 0;
    std::size_t index = 0;
    while (index < byteLength) {
        const auto lead = static_cast<unsigned char>(text[index]);
        std::size_t extra;
        std::uint32_t codePoint;
        if (lead < 0x80) {
            extra = 0;
            codePoint = lead;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            codePoint = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            codePoint = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            codePoint = lead & 0x07u;
        } else {
            return SIZE_MAX;
        }
        if (byteLength - index <= extra)
            return SIZE_MAX;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[index + k]);
            if ((next & 0xC0u) != 0x80u)
                return SIZE_MAX;
            codePoint = (codePoint << 6) | (next & 0x3Fu);
        }
        const bool overlong = (extra == 2 && codePoint < 0x800) || (extra == 3 && codePoint < 0x10000);
        const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
        if (overlong || surrogate || codePoint > 0x10FFFF)
            return SIZE_MAX;
        units += codePoint >= 0x10000 ? 2 : 1;
        index += extra + 1;
    }
    return units;
}

template <std::size_t Size> struct StringLiteral {
    char text[Size];
    std::size_t utf16Length;

    consteval StringLiteral(const char (&literal)[Size]) : text{}, utf16Length{}
    {
        for (std::size_t index = 0; index < Size; ++index)
            text[index] = literal[index];
        utf16Length = utf16LengthOfUTF8(text, Size - 1);
        if (utf16Length == SIZE_MAX)
            throw "NSSTR needs valid UTF-8 text"; // not a constant expression: fails the build
    }
};

template <StringLiteral Literal> id constantString()
{
    // Filled in on first use, when the class is known; the storage itself is static.
    static StringLayout storage{NSConstantStringClass(), 0, Literal.text, sizeof(Literal.text) - 1,
                                Literal.utf16Length};
    return reinterpret_cast<id>(&storage);
}

} // namespace foundation_detail

#define NSSTR(literal) (::foundation_detail::constantString<literal>())
