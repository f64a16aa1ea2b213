// How a text from outside a host program is shown to a person: a device or
// operator name the adapter reports, a text of a trace, a line of the
// adapter's log.  Such a text may hold anything, and a terminal acts on what
// it is sent: an escape sequence in a name can clear the screen, set the
// window title, write the clipboard or move the cursor over earlier lines.
// Every such text is shown through Displayed, which leaves nothing in it for
// a terminal to act on.
#pragma once

#include <stddef.h>

#include <string>
#include <string_view>

namespace display {

// What Displayed does with a backslash of the text.
enum class Backslashes {
    // Doubled wherever it could be read as the start of an escape (below).
    kEscaped,
    // Left as it is: for a text already in an escaped notation of its own
    // (a JSON string), whose backslashes are that notation's.
    kAsIs,
};

// The UTF-8 text `text` as it is shown:
//  - a C0 control (U+0000 to U+001F, line ends and tabs among them) and DEL
//    (U+007F) as \xHH ("\x1b", "\x0a");
//  - a C1 control (U+0080 to U+009F), a bidirectional mark, embedding,
//    override or isolate (U+061C, U+200E, U+200F, U+202A to U+202E, U+2066
//    to U+2069) and the line and paragraph separators (U+2028, U+2029) as
//    \uHHHH ("\u009b", "\u202e");
//  - each byte that is not part of a valid UTF-8 sequence (a stray or cut
//    sequence, an overlong form, a surrogate, beyond U+10FFFF) as \xHH with
//    a value of 80 or more ("\xff");
//  - a backslash doubled when what follows it could make it read as an
//    escape: another backslash, x and two hexadecimal digits, u and four, a
//    character shown escaped, or the end of the text (so also where the text
//    ends before those digits are all there); elsewhere (C:\Program Files,
//    C:\users) it stands as it is;
//  - every other character as it is.
// Read back, "\\" is one backslash, \x and two hexadecimal digits below 80
// or \u and four a character, \x and two digits from 80 a byte, and any
// other backslash itself: what is shown, also beside another text shown so,
// reads back as the text, never as an escape sequence the text spelled out.
std::string Displayed(std::string_view text, Backslashes backslashes = Backslashes::kEscaped);

// The columns a displayed text takes: one a character.
size_t DisplayColumns(std::string_view displayed);

}  // namespace display
