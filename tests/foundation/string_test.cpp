// NSString made at run time: UTF-8 in and out, length in UTF-16 units, equality, appending, and the
// ownership of the strings it answers.
#include "messaging.h"
#include "string_dealloc_recorder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

namespace foundation_test {
namespace {

// Each test built on this fixture runs inside the pool it holds, so strings answered during the
// test are released when the fixture is destroyed.
class StringTest : public ::testing::Test {
    PoolScope pool_;
};

struct Utf8Case {
    const char *name;
    const char *text;
    std::size_t utf16Length;
};

// utf16Length counts UTF-16 code units. One- to three-byte sequences count 1 and four-byte
// sequences count 2, so AllWidthsMixed gives 1+1+1+2+1 = 6.
const Utf8Case validUtf8[] = {
    {"Empty", "", 0},
    {"Ascii", "plain text", 10},
    {"TwoByteSequence", "caf\xC3\xA9", 4},                            // e with acute accent
    {"ThreeByteSequence", "\xE2\x82\xAC", 1},                          // euro sign
    {"FourByteSequenceIsASurrogatePair", "\xF0\x9F\x98\x80", 2},       // an emoji beyond the BMP
    {"AllWidthsMixed", "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z", 6},
    {"LastCodePointBeforeSurrogates", "\xED\x9F\xBF", 1},              // U+D7FF
    {"LargestCodePoint", "\xF4\x8F\xBF\xBF", 2},                       // U+10FFFF
};

class ValidUtf8 : public StringTest, public ::testing::WithParamInterface<Utf8Case> {};

TEST_P(ValidUtf8, RoundTripsAndCountsUtf16Units)
{
    const Utf8Case &row = GetParam();
    id made = string(row.text);
    ASSERT_NE(made, nil);
    // EXPECT_STREQ compares contents, so the round trip must give back the same bytes, not just an
    // equal length.
    EXPECT_STREQ(send<const char *>(made, "UTF8String"), row.text);
    EXPECT_EQ(send<std::size_t>(made, "length"), row.utf16Length);
}

INSTANTIATE_TEST_SUITE_P(Strings, ValidUtf8, ::testing::ValuesIn(validUtf8),
                         [](const auto &info) { return std::string(info.param.name); });

struct InvalidUtf8Case {
    const char *name;
    const char *text;
};

const InvalidUtf8Case invalidUtf8[] = {
    {"LoneContinuationByte", "a\x80z"},
    {"TruncatedTwoByteSequenceAtEnd", "ab\xC3"},
    {"TruncatedFourByteSequenceAtEnd", "\xF0\x9F\x98"},
    {"MissingContinuationByte", "\xE2\x82z"},
    {"OverlongTwoByteSequence", "\xC0\xAF"},
    {"OverlongThreeByteSequence", "\xE0\x80\xAF"},
    {"OverlongFourByteSequence", "\xF0\x80\x80\xAF"},
    {"EncodedSurrogate", "\xED\xA0\x80"},
    {"BeyondLargestCodePoint", "\xF4\x90\x80\x80"},
    {"ByteNeverInUtf8", "\xFF"},
};

class InvalidUtf8 : public StringTest, public ::testing::WithParamInterface<InvalidUtf8Case> {};

// Malformed input must answer nil rather than a string or a C++ exception.
TEST_P(InvalidUtf8, AnswersNil) { EXPECT_EQ(string(GetParam().text), nil); }

INSTANTIATE_TEST_SUITE_P(Strings, InvalidUtf8, ::testing::ValuesIn(invalidUtf8),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(StringTest, NullCStringRaisesInvalidArgument)
{
    // A null C string must surface as std::invalid_argument thrown through the objc_msgSend call.
    EXPECT_THROW(string(nullptr), std::invalid_argument);
}

struct EqualityCase {
    const char *name;
    const char *left;
    const char *right;
    bool equal;
};

// SameUtf16LengthDifferentText has one UTF-16 unit on each side, so equality cannot rest on length
// alone.
const EqualityCase equality[] = {
    {"SameText", "same text", "same text", true},
    {"BothEmpty", "", "", true},
    {"SameMultiByteText", "\xC3\xA9\xF0\x9F\x98\x80", "\xC3\xA9\xF0\x9F\x98\x80", true},
    {"DifferentLastCharacter", "abc", "abd", false},
    {"PrefixOfTheOther", "abc", "ab", false},
    {"EmptyAndNot", "", "a", false},
    {"SameUtf16LengthDifferentText", "\xC3\xA9", "e", false},
};

class StringEquality : public StringTest, public ::testing::WithParamInterface<EqualityCase> {};

TEST_P(StringEquality, ComparesTextNotIdentityBothWays)
{
    const EqualityCase &row = GetParam();
    id left = string(row.left);
    id right = string(row.right); // another object even when the text is the same
    const BOOL expected = row.equal ? YES : NO;
    // Both selectors are checked in both directions, so neither side may compare by identity or by
    // length only.
    EXPECT_EQ(send<BOOL>(left, "isEqualToString:", right), expected);
    EXPECT_EQ(send<BOOL>(right, "isEqualToString:", left), expected);
    EXPECT_EQ(send<BOOL>(left, "isEqual:", right), expected);
    EXPECT_EQ(send<BOOL>(right, "isEqual:", left), expected);
}

INSTANTIATE_TEST_SUITE_P(Strings, StringEquality, ::testing::ValuesIn(equality),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(StringTest, EqualsAConstantStringOfTheSameText)
{
    id made = string("constant text");
    // A constant string and a string made at run time compare equal whichever of them is the
    // receiver.
    EXPECT_EQ(send<BOOL>(made, "isEqual:", NSSTR("constant text")), YES);
    EXPECT_EQ(send<BOOL>(NSSTR("constant text"), "isEqualToString:", made), YES);
}

TEST_F(StringTest, IsEqualToNothingThatIsNotAString)
{
    // Autoreleased so the fixture's pool frees it at the end of the test.
    id plainObject = objc_autorelease(send(classNamed("NSObject"), "new"));
    // nil, a plain NSObject instance and the NSString class object itself; each must answer NO to
    // both selectors.
    const id others[] = {nil, plainObject, classNamed("NSString")};
    id made = string("text");
    for (id other : others) {
        SCOPED_TRACE(other == nil ? "nil" : object_getClassName(other));
        EXPECT_EQ(send<BOOL>(made, "isEqual:", other), NO);
        EXPECT_EQ(send<BOOL>(made, "isEqualToString:", other), NO);
    }
}

struct AppendCase {
    const char *name;
    const char *receiver;
    const char *argument;
    const char *expected;
    std::size_t utf16Length;
};

const AppendCase appending[] = {
    {"TwoWords", "left", "right", "leftright", 9},
    {"EmptyReceiver", "", "right", "right", 5},
    {"EmptyArgument", "left", "", "left", 4},
    {"BothEmpty", "", "", "", 0},
    {"MultiByteOnBothSides", "caf\xC3\xA9", "\xF0\x9F\x98\x80", "caf\xC3\xA9\xF0\x9F\x98\x80", 6},
};

class StringAppending : public StringTest, public ::testing::WithParamInterface<AppendCase> {};

TEST_P(StringAppending, AnswersReceiverThenArgumentAndLeavesBothAlone)
{
    const AppendCase &row = GetParam();
    id receiver = string(row.receiver);
    id argument = string(row.argument);
    // Answers a new string; the two checks after it require receiver and argument to keep their
    // text.
    id joined = send(receiver, "stringByAppendingString:", argument);
    ASSERT_NE(joined, nil);
    EXPECT_EQ(text(joined), row.expected);
    EXPECT_EQ(send<std::size_t>(joined, "length"), row.utf16Length);
    EXPECT_EQ(text(receiver), row.receiver);
    EXPECT_EQ(text(argument), row.argument);
}

TEST_P(StringAppending, WorksWithConstantStringsOnEitherSide)
{
    const AppendCase &row = GetParam();
    // Wraps the expected text in constant strings on both sides; each adds one UTF-16 unit, so
    // TwoWords gives "<leftright>" with length 9+2 = 11.
    id joined = send(NSSTR("<"), "stringByAppendingString:", string(row.expected));
    joined = send(joined, "stringByAppendingString:", NSSTR(">"));
    EXPECT_EQ(text(joined), std::string("<") + row.expected + ">");
    EXPECT_EQ(send<std::size_t>(joined, "length"), row.utf16Length + 2);
}

INSTANTIATE_TEST_SUITE_P(Strings, StringAppending, ::testing::ValuesIn(appending),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(StringTest, AppendingNilRaisesInvalidArgument)
{
    id receiver = string("text");
    // id{nil} makes the argument type id rather than nullptr_t. The call must throw and leave the
    // receiver's text as it was.
    EXPECT_THROW(send(receiver, "stringByAppendingString:", id{nil}), std::invalid_argument);
    EXPECT_EQ(text(receiver), "text");
}

// Every answer that is not of the alloc/new/copy/init families is +0: the innermost pool holds the only
// reference, so popping it frees the string, and a caller that retains it keeps it.
struct ProducerCase {
    const char *name;
    // Called inside a pool that the test pushes; it must answer a string the caller does not own.
    id (*produce)();
    const char *text;
};

const ProducerCase producers[] = {
    {"StringWithUTF8String", [] { return string("made in a pool"); }, "made in a pool"},
    {"StringByAppendingString",
     [] { return send(NSSTR("made "), "stringByAppendingString:", NSSTR("in a pool")); }, "made in a pool"},
};

class StringOwnership : public ::testing::TestWithParam<ProducerCase> {};

TEST_P(StringOwnership, LivesUntilThePoolPopsAndIsFreedByThePop)
{
    // Created before the push, so frees both during produce and at the pop are recorded.
    StringDeallocRecorder recorder;
    void *pool = objc_autoreleasePoolPush();
    id made = GetParam().produce();
    ASSERT_NE(made, nil);
    EXPECT_EQ(text(made), GetParam().text);
    EXPECT_EQ(recorder.deallocations(made), 0u);
    // The pop alone must free the string exactly once: 0 frees before it, 1 after.
    objc_autoreleasePoolPop(pool);
    EXPECT_EQ(recorder.deallocations(made), 1u);
}

TEST_P(StringOwnership, ACallerThatRetainsItKeepsItPastThePop)
{
    StringDeallocRecorder recorder;
    void *pool = objc_autoreleasePoolPush();
    // The retain gives the caller its own reference, so after the pop retainCount must be 1 and
    // nothing has been freed.
    id made = objc_retain(GetParam().produce());
    objc_autoreleasePoolPop(pool);
    EXPECT_EQ(recorder.deallocations(made), 0u);
    EXPECT_EQ(text(made), GetParam().text);
    EXPECT_EQ(send<std::uintptr_t>(made, "retainCount"), 1u);
    objc_release(made);
    // The caller's release drops the count to 0, and the string is freed once.
    EXPECT_EQ(recorder.deallocations(made), 1u);
}

INSTANTIATE_TEST_SUITE_P(Strings, StringOwnership, ::testing::ValuesIn(producers),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
} // namespace foundation_test
