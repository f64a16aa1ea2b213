// The one routine through which the host tools show a text from outside
// (display::Displayed): its table of cases, that nothing a terminal acts on
// is left in what it shows, and that what it shows reads back as the text.
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>

#include "display_text.h"
#include "zarncm_run.h"

namespace {

using display::Backslashes;
using display::Displayed;

struct Case {
    const char* what;
    std::string text;
    std::string shown;
};

const Case kCases[] = {
    {"plain text", "Harbor Link", "Harbor Link"},
    {"empty", "", ""},
    {"a window title", "\x1b]0;pwned\x07", "\\x1b]0;pwned\\x07"},
    {"clearing the screen", "\x1b[2J", "\\x1b[2J"},
    {"the clipboard", "\x1b]52;c;cHduZWQ=\x1b\\", "\\x1b]52;c;cHduZWQ=\\x1b\\\\"},
    {"a cursor move", "ok\x1b[1A\x1b[2Kfine", "ok\\x1b[1A\\x1b[2Kfine"},
    {"a NUL", std::string("a\0b", 3), "a\\x00b"},
    {"line ends and a tab", "one\r\ntwo\tthree", "one\\x0d\\x0atwo\\x09three"},
    {"the last C0 and the first printable", "\x1f ", "\\x1f "},
    {"DEL", "\x7f", "\\x7f"},
    {"the C1 CSI", "\xc2\x9b" "31m", "\\u009b31m"},
    {"the first and last C1", "\xc2\x80\xc2\x9f", "\\u0080\\u009f"},
    {"no-break space, after C1", "\xc2\xa0", "\xc2\xa0"},
    {"letters beyond ASCII", "M\xc3\xa9ridian \xe2\x82\xac \xf0\x9f\x98\x80", "M\xc3\xa9ridian \xe2\x82\xac \xf0\x9f\x98\x80"},
    {"a right-to-left override", "abc\xe2\x80\xae" "cba", "abc\\u202ecba"},
    {"bidirectional marks and isolates", "\xd8\x9c\xe2\x80\x8e\xe2\x80\x8f\xe2\x81\xa6\xe2\x81\xa9",
     "\\u061c\\u200e\\u200f\\u2066\\u2069"},
    {"line and paragraph separators", "\xe2\x80\xa8\xe2\x80\xa9", "\\u2028\\u2029"},
    {"a zero-width joiner stays", "\xe2\x80\x8d", "\xe2\x80\x8d"},
    {"a byte that is no UTF-8", "\xff", "\\xff"},
    {"a stray continuation byte", "a\x9b" "31m", "a\\x9b31m"},
    {"a cut sequence", "caf\xc3", "caf\\xc3"},
    {"a cut sequence before ASCII", "\xe2\x82z", "\\xe2\\x82z"},
    {"an overlong slash", "\xc0\xaf", "\\xc0\\xaf"},
    {"an overlong three-byte form", "\xe0\x80\xaf", "\\xe0\\x80\\xaf"},
    {"a surrogate", "\xed\xa0\x80", "\\xed\\xa0\\x80"},
    {"beyond U+10FFFF", "\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
    {"a path keeps its backslashes", "C:\\Program Files\\zarn\\MTKWimaxSDK.dll", "C:\\Program Files\\zarn\\MTKWimaxSDK.dll"},
    {"a spelled-out escape", "\\x1b[2J", "\\\\x1b[2J"},
    {"a spelled-out \\u", "\\u009b", "\\\\u009b"},
    {"a path under C:\\users", "C:\\users\\xfiles\\ufo", "C:\\users\\xfiles\\ufo"},
    {"a path with what reads as an escape", "C:\\x86\\uabcd", "C:\\\\x86\\\\uabcd"},
    {"x and one digit at the end", "a\\x1", "a\\\\x1"},
    {"u and three digits at the end", "a\\u12f", "a\\\\u12f"},
    {"u and digits cut by a letter", "a\\u12g4", "a\\u12g4"},
    {"two backslashes", "a\\\\b", "a\\\\\\b"},
    {"a backslash at the end", "C:\\", "C:\\\\"},
    {"a backslash before a control", "\\\x1b", "\\\\\\x1b"},
    {"a backslash before a stray byte", "\\\xff", "\\\\\\xff"},
    {"a backslash before a letter beyond ASCII", "\\\xc3\xa9", "\\\xc3\xa9"},
};

TEST(DisplayedTest, ShowsEachCaseAsItsTableSays) {
    for (const Case& c : kCases) EXPECT_EQ(Displayed(c.text), c.shown) << c.what;
}

TEST(DisplayedTest, LeavesTheBackslashesOfAnEscapedNotation) {
    // The input here already has its backslashes escaped, so kAsIs must not double them again.
    // Controls, C1 characters and stray bytes are still spelled out.
    const Case cases[] = {
        {"a JSON string", "\"a\\u001b\\\\b\"", "\"a\\u001b\\\\b\""},
        {"a raw control in it", "\"a\x1b[2J\\\\\"", "\"a\\x1b[2J\\\\\""},
        {"C1 and stray bytes in it", "\"\xc2\x9b\xff\"", "\"\\u009b\\xff\""},
    };
    for (const Case& c : cases) EXPECT_EQ(Displayed(c.text, Backslashes::kAsIs), c.shown) << c.what;
}

// The text that a shown text stands for, read as display_text.h says.
std::string ReadBack(const std::string& shown) {
    // Call this only after digits() has accepted the same range: std::stoul throws when it finds
    // no digit and stops early at a letter that is not hex.
    auto hex = [&](size_t at, size_t digits) { return static_cast<char32_t>(std::stoul(shown.substr(at, digits), nullptr, 16)); };
    auto digits = [&](size_t at, size_t count) {
        if (at + count > shown.size()) return false;
        for (size_t k = 0; k < count; ++k) {
            // The cast matters because bytes from 0x80 up may be negative as char, which
            // std::isxdigit does not allow.
            if (!std::isxdigit(static_cast<unsigned char>(shown[at + k]))) return false;
        }
        return true;
    };
    std::string text;
    for (size_t i = 0; i < shown.size();) {
        if (shown[i] != '\\' || i + 1 >= shown.size()) {
            text += shown[i++];
        } else if (shown[i + 1] == '\\') {
            // A pair is consumed whole, so its second backslash cannot start an escape: \\x1b
            // reads back as the four characters \x1b, not as ESC.
            text += '\\';
            i += 2;
        } else if (shown[i + 1] == 'x' && digits(i + 2, 2)) {
            text += static_cast<char>(hex(i + 2, 2));
            i += 4;
        } else if (shown[i + 1] == 'u' && digits(i + 2, 4)) {
            char32_t c = hex(i + 2, 4);
            // Four hex digits reach U+FFFF at most, so two-byte and three-byte forms are enough.
            // U+009B gives 0xC0 | 2 and 0x80 | 0x1B, the bytes C2 9B; U+202E gives E2 80 AE.
            if (c < 0x800) {
                text += static_cast<char>(0xC0 | (c >> 6));
                text += static_cast<char>(0x80 | (c & 0x3F));
            } else {
                text += static_cast<char>(0xE0 | (c >> 12));
                text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
                text += static_cast<char>(0x80 | (c & 0x3F));
            }
            i += 6;
        } else {
            text += shown[i++];
        }
    }
    return text;
}

TEST(DisplayedTest, EveryTwoBytesShowInertAndReadBack) {
    // All 65536 pairs cover each two-byte C1 character, each cut or stray byte, and a backslash
    // before any byte.
    for (unsigned first = 0; first < 256; ++first) {
        for (unsigned second = 0; second < 256; ++second) {
            const std::string text{static_cast<char>(first), static_cast<char>(second)};
            const std::string shown = Displayed(text);
            ASSERT_EQ(RawControl(shown, false), "") << first << " " << second;
            ASSERT_EQ(ReadBack(shown), text) << first << " " << second << " shown as " << shown;
        }
    }
}

TEST(DisplayedTest, MixedTextsShowInertAndReadBack) {
    // Pieces that matter to the rules, strung together at random.
    const std::string pieces[] = {"a", "x", "u", "\\", "1", "f", "g", "\x1b", "\x07", "\x7f", "\xc2\x9b", "\xc2\xa0", "\xff",
                                  "\xc3", "\xe2\x80\xae", "\xe2\x82\xac", "\xf0\x9f\x98\x80", "\xed\xa0\x80", "0", "[2J"};
    // The fixed seed makes a failing round come up again on the next run with the same standard
    // library.
    std::mt19937 random(17);
    // Both bounds are inclusive, hence the minus one; a length of 0 also tests the empty text.
    std::uniform_int_distribution<size_t> pick(0, sizeof pieces / sizeof pieces[0] - 1), length(0, 12);
    for (int round = 0; round < 20000; ++round) {
        std::string text;
        for (size_t n = length(random); n > 0; --n) text += pieces[pick(random)];
        const std::string shown = Displayed(text);
        ASSERT_EQ(RawControl(shown, false), "");
        ASSERT_EQ(ReadBack(shown), text) << shown;
        // Two texts shown side by side read back as the two: no escape is
        // made across the seam.
        const std::string twice = Displayed(text) + Displayed("x1b");
        ASSERT_EQ(ReadBack(twice), text + "x1b") << twice;
    }
}

TEST(DisplayedTest, ColumnsCountCharacters) {
    // The counts are of characters, not bytes: the accented name has 9 bytes but 8 columns, and
    // the four-byte emoji counts as one. The last row measures text already escaped, where ESC has
    // become the four characters \x1b and [2J adds three.
    const std::pair<std::string, size_t> cases[] = {
        {"", 0}, {"Harbor Link", 11}, {"M\xc3\xa9ridian", 8}, {"\xe2\x82\xac", 1}, {"\xf0\x9f\x98\x80!", 2},
        {Displayed("\x1b[2J"), 7},
    };
    for (const auto& c : cases) EXPECT_EQ(display::DisplayColumns(c.first), c.second) << c.first;
}

}  // namespace
