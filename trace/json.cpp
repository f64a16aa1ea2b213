/*
 * Parses a JSON text into a tree of JsonValue and offers lookups on it. A recursive reader moves
 * one offset through the text: Value picks a method by the next character, and that method leaves
 * the offset just past what it consumed. The first failure sets the message and makes the calls
 * unwind with false. Numbers keep their source text beside the double, from which the integer
 * accessors read exact values. A lookup that finds nothing returns a shared empty value, so
 * lookups can be chained.
 */
#include "json.h"

#include <charconv>
#include <cstring>

#include "utf.h"

namespace {

// The lookups return references, so what they give for "not found" has to outlive the call.
const JsonValue kNullValue;

// Keeps a reference to the text, which must therefore outlive the reader. One reader parses one
// text, since offset, counters and error are not reset.
class Reader {
public:
    explicit Reader(const std::string& text) : text_(text) {}

    // One value has to fill the text, apart from blanks: "1 2" fails with "text after the value"
    // at offset 2.
    bool Document(JsonValue& out) {
        if (!Value(out)) return false;
        Blanks();
        return at_ == text_.size() || Fail("text after the value");
    }
    const std::string& Error() const { return error_; }

private:
    bool Fail(const std::string& what) {
        // The first message stays, so the place where parsing broke is not overwritten while the
        // calls unwind.
        if (error_.empty()) error_ = what + " at offset " + std::to_string(at_);
        return false;
    }
    void Blanks() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r')) ++at_;
    }
    bool Literal(const char* word) {
        size_t length = std::strlen(word);
        // compare() takes no more than the text has left, so a cut-off "tru" is simply unequal.
        if (text_.compare(at_, length, word) != 0) return Fail("unexpected text");
        at_ += length;
        return true;
    }
    bool Digit() const { return at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9'; }
    // One or more digits.
    bool Digits() {
        if (!Digit()) return false;
        while (Digit()) ++at_;
        return true;
    }
    bool Value(JsonValue& out) {
        // The depth limit bounds the recursion, and with it the stack; the second limit bounds the
        // number of values in the whole text. Depth is given back after a value, the count is not:
        // "[[1]]" reaches 3 in both. Early returns leave the depth raised, which does no harm as a
        // failure ends the parse.
        if (++depth_ > kMaxJsonDepth) return Fail("nesting too deep");
        if (++values_ > kMaxJsonValues) return Fail("too many values");
        Blanks();
        if (at_ >= text_.size()) return Fail("missing value");
        char c = text_[at_];
        bool ok;
        if (c == '{') {
            ok = Object(out);
        } else if (c == '[') {
            ok = Array(out);
        } else if (c == '"') {
            out.type = JsonValue::kString;
            ok = String(out.text);
        } else if (c == 't' || c == 'f') {
            out.type = JsonValue::kBool;
            out.boolean = c == 't';
            ok = Literal(c == 't' ? "true" : "false");
        } else if (c == 'n') {
            out.type = JsonValue::kNull;
            ok = Literal("null");
        } else {
            ok = Number(out);
        }
        --depth_;
        return ok;
    }
    // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, as JSON has it.
    bool Number(JsonValue& out) {
        size_t start = at_;
        if (at_ < text_.size() && text_[at_] == '-') ++at_;
        // A leading zero ends the integer part, so "012" is read as 0 and the caller then fails on
        // the "1".
        if (at_ < text_.size() && text_[at_] == '0') {
            ++at_;
        } else if (!Digits()) {
            return Fail("bad number");
        }
        if (at_ < text_.size() && text_[at_] == '.') {
            ++at_;
            if (!Digits()) return Fail("bad number");
        }
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            ++at_;
            if (at_ < text_.size() && (text_[at_] == '+' || text_[at_] == '-')) ++at_;
            if (!Digits()) return Fail("bad number");
        }
        const char* first = text_.data() + start;
        const char* last = text_.data() + at_;
        // The form has been checked by now, so what is left to fail is the range, as with 1e999.
        // from_chars ignores the locale, so the decimal sign is a point everywhere.
        auto parsed = std::from_chars(first, last, out.number);
        if (parsed.ec != std::errc() || parsed.ptr != last) return Fail("number beyond the range of a double");
        out.type = JsonValue::kNumber;
        // A double cannot hold every 64-bit integer: 9007199254740993 would become
        // 9007199254740992. Integer and Unsigned read this text instead.
        out.text.assign(first, last);
        return true;
    }
    bool String(std::string& out) {
        ++at_;  // the opening quote
        out.clear();
        while (at_ < text_.size()) {
            char c = text_[at_++];
            if (c == '"') return true;
            // Without the cast, bytes of 0x80 and up would be negative where char is signed, and
            // UTF-8 text would be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) return Fail("control character in a string");
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= text_.size()) break;
            char e = text_[at_++];
            switch (e) {
                case '"': out += '"'; break;
                case '\\': out += '\\'; break;
                case '/': out += '/'; break;
                case 'b': out += '\b'; break;
                case 'f': out += '\f'; break;
                case 'n': out += '\n'; break;
                case 'r': out += '\r'; break;
                case 't': out += '\t'; break;
                case 'u': {
                    if (at_ + 4 > text_.size()) return Fail("short \\u escape");
                    unsigned code = 0;
                    auto parsed = std::from_chars(text_.data() + at_, text_.data() + at_ + 4, code, 16);
                    // from_chars stops at the first character that is no hex digit without an
                    // error, so the end is checked too: "00g1" stops after two.
                    if (parsed.ec != std::errc() || parsed.ptr != text_.data() + at_ + 4) return Fail("bad \\u escape");
                    at_ += 4;
                    zarn::utf::AppendUtf8(out, static_cast<char32_t>(code));
                    break;
                }
                default: return Fail("bad escape");
            }
        }
        return Fail("unterminated string");
    }
    bool Array(JsonValue& out) {
        out.type = JsonValue::kArray;
        ++at_;
        Blanks();
        // The empty array is handled ahead of the loop, which demands a value after every comma;
        // "[1,]" therefore fails.
        if (at_ < text_.size() && text_[at_] == ']') {
            ++at_;
            return true;
        }
        for (;;) {
            JsonValue item;
            if (!Value(item)) return false;
            out.items.push_back(std::move(item));
            Blanks();
            if (at_ >= text_.size()) return Fail("unterminated array");
            char c = text_[at_++];
            if (c == ']') return true;
            if (c != ',') return Fail("expected , or ]");
        }
    }
    bool Object(JsonValue& out) {
        out.type = JsonValue::kObject;
        ++at_;
        Blanks();
        if (at_ < text_.size() && text_[at_] == '}') {
            ++at_;
            return true;
        }
        for (;;) {
            Blanks();
            if (at_ >= text_.size() || text_[at_] != '"') return Fail("expected a member name");
            std::string key;
            if (!String(key)) return false;
            Blanks();
            if (at_ >= text_.size() || text_[at_++] != ':') return Fail("expected :");
            JsonValue value;
            if (!Value(value)) return false;
            // Members keep their order in the text and a repeated name is stored again; lookups by
            // name find the first.
            out.members.emplace_back(std::move(key), std::move(value));
            Blanks();
            if (at_ >= text_.size()) return Fail("unterminated object");
            char c = text_[at_++];
            if (c == '}') return true;
            if (c != ',') return Fail("expected , or }");
        }
    }

    const std::string& text_;
    size_t at_ = 0;
    int depth_ = 0;
    size_t values_ = 0;
    std::string error_;
};

}  // namespace

bool JsonValue::Has(const std::string& key) const {
    for (const auto& member : members) {
        if (member.first == key) return true;
    }
    return false;
}

const JsonValue& JsonValue::operator[](const std::string& key) const {
    for (const auto& member : members) {
        if (member.first == key) return member.second;
    }
    return kNullValue;
}

const JsonValue& JsonValue::operator[](size_t index) const {
    return type == kArray && index < items.size() ? items[index] : kNullValue;
}

// Reads the source text, not the double, so large values stay exact. The whole text must be an
// integer: "1.0" and "1e3" are refused. `out` is left alone on failure.
bool JsonValue::Integer(long long min, long long max, long long& out) const {
    long long value = 0;
    if (type != kNumber) return false;
    auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size() || value < min || value > max) return false;
    out = value;
    return true;
}

// from_chars takes no minus sign for an unsigned type, so "-1" is refused and does not wrap
// around.
bool JsonValue::Unsigned(unsigned long long max, unsigned long long& out) const {
    unsigned long long value = 0;
    if (type != kNumber) return false;
    auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    if (parsed.ec != std::errc() || parsed.ptr != text.data() + text.size() || value > max) return false;
    out = value;
    return true;
}

// Drops the fraction, so 2.9 gives 2. Out-of-range values and NaN give 0, as casting them would be
// undefined.
long long JsonValue::Int() const {
    // The doubles nearest to the range's ends: 2^63 is beyond it, -2^63 within.
    return number >= -9223372036854775808.0 && number < 9223372036854775808.0 ? static_cast<long long>(number) : 0;
}

bool ParseJson(const std::string& text, JsonValue& out, std::string& error) {
    Reader reader(text);
    // Clears what an earlier parse left behind. After a failure `out` may hold the part read so
    // far.
    out = JsonValue{};
    if (reader.Document(out)) return true;
    error = reader.Error();
    return false;
}
