// The support library's profile-file reader, in memory: the input is the
// file (after a first byte that picks the section and key looked up).
// Checks the reader's promises: a value never spans lines, section and key
// match without regard to the case of A-Z, and the index of a kept file
// answers as one pass over the same bytes does.
#include <stdio.h>
#include <stdlib.h>

#include <string>

#include "profile_text.h"

namespace {

struct Query {
    const char16_t* section;
    const char16_t* key;
};

// What the adapter asks (NAPIDList and a NAP key) and a few odd names.
const Query kQueries[] = {
    {u"NAPIDList", u"001a2b"}, {u"NAPIDList", u"3ca10f"}, {u"napidlist", u"000000"}, {u"NAPIDList", u""},
    {u"", u"key"},             {u"Section One", u"a b"},  {u"[x]", u"="},         {u"s", u"\u00e9t\u00e9"},
};

void Expect(bool ok, const char* what) {
    if (!ok) {
        fprintf(stderr, "profile reader: %s\n", what);
        abort();
    }
}

std::u16string Upper(std::u16string text) {
    for (char16_t& c : text) {
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const Query& query = kQueries[data[0] % (sizeof kQueries / sizeof kQueries[0])];
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    zarnlib::ProfileText text(bytes);

    zarnlib::ProfileValue at;
    bool found = text.Find(query.section, query.key, at);
    std::u16string value = found ? text.Text(at) : std::u16string();
    if (found) Expect(value.find_first_of(u"\r\n") == std::u16string::npos, "a value spans lines");

    zarnlib::ProfileValue upperAt;
    bool upperFound = text.Find(Upper(query.section), Upper(query.key), upperAt);
    Expect(found == upperFound && (!found || value == text.Text(upperAt)), "the case of A-Z in section or key matters");

    zarnlib::ProfileIndex index(bytes);
    zarnlib::ProfileValue indexedAt;
    bool indexed = index.Find(query.section, query.key, indexedAt);
    Expect(indexed == found && (!found || index.text().Text(indexedAt) == value), "the index and the pass disagree");
    return 0;
}
