// Directory names whose path has no exact narrow form, each with the
// directory that a conversion which substitutes would name instead, beside it
// or below it: the place where a planted vendor SDK or configuration file
// waits for an adapter that hands a substituted path on.
#pragma once

#include <string>
#include <vector>

struct LookAlikeDirectory {
    const char* what;
    // The adapter's directory, under a parent of the test's own: UTF-8 on
    // Windows (made with the wide file functions), raw bytes on Linux.
    std::string name;
    // What a substituting conversion names instead, under the same parent.
    std::string lookAlike;
    // Whether a directory of that name can be made (Windows refuses '?').
    bool plantable;
    // Whether the support library gives the module name in such a directory
    // (exactly; otherwise it gives none).
    bool nameGiven;
};

inline std::vector<LookAlikeDirectory> LookAlikeDirectories() {
#if defined(_WIN32)
    // Characters that code page 1252 lacks: its best fit, which a conversion
    // without WC_NO_BEST_FIT_CHARS applies silently, or its default character.
    // The wide module name itself is exact.
    return {
        {"a fullwidth letter, best fit to its ASCII letter", "lossy\xEF\xBC\xAC", "lossyL", true, true},
        {"a division slash, best fit to a separator", "lossy\xE2\x88\x95planted", "lossy/planted", true, true},
        {"a fullwidth backslash, best fit to a separator", "lossy\xEF\xBC\xBCplanted", "lossy\\planted", true, true},
        {"a character without a form, the default character", "lossy\xD0\x96", "lossy?", false, true},
    };
#else
    // Bytes that are not UTF-8, as a lenient decoder reads them.
    return {
        {"a byte that is not UTF-8, read as U+FFFD", "lossy\xFF", "lossy\xEF\xBF\xBD", true, false},
        {"an overlong form of '/', read as a separator", "lossy\xC0\xAFplanted", "lossy/planted", true, false},
    };
#endif
}

// A directory name whose path converts exactly: a character that code page
// 1252 holds, and well-formed UTF-8.
inline const char* const kExactNonAsciiDirectory = "caf\xC3\xA9";
