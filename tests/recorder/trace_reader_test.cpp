// The trace reader and its JSON parser given what a trace file may hold that
// the recorder never writes: numbers beyond the range of their members,
// numbers JSON does not have, lines longer than the reader holds, more lines
// it cannot read than it keeps, and values nested deeper than it follows.
#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <string>
#include <vector>

#include "adapter_test.h"
#include "json.h"
#include "vendor_trace.h"

namespace {

const char kHeader[] =
    "{\"format\":\"zarn-vendor-trace\",\"version\":1,\"file\":1,\"platform\":\"test\",\"pointer_bits\":32,\"lacking\":[]}";

// A call line with every integer and number member the reader knows; each
// `{NAME}` is replaced by its value in `values`, else by a value in range.
std::string CallLine(std::map<std::string, std::string> values) {
    // These values make a line the reader accepts: the size of 12 agrees with the 24 hex digits of
    // "before" and "after", and the redacted range, 4 bytes from 0, lies within them.
    const std::map<std::string, std::string> defaults = {
        {"seq", "2"},          {"thread", "7"},         {"ms", "1.5"},          {"end_ms", "2.5"},
        {"in_event", "0"},     {"instance", "0"},       {"value", "0"},         {"size", "12"},
        {"offset", "0"},       {"length", "4"},         {"result", "0"},        {"last_error_before", "0"},
        {"last_error", "0"},   {"arg", "\"device\""},
    };
    // insert leaves a key that is already there alone, so the caller's values win over the
    // defaults.
    for (const auto& d : defaults) values.insert(d);
    std::string line =
        "{\"seq\":{seq},\"kind\":\"call\",\"name\":\"CMAPI_GetDeviceStatusEx\",\"thread\":{thread},\"ms\":{ms},"
        "\"end_ms\":{end_ms},\"in_event\":{in_event},\"instance\":{instance},\"args\":["
        "{\"name\":{arg},\"type\":\"uint32_t\",\"value\":{value}},"
        "{\"name\":\"status\",\"type\":\"VendorDeviceStatus*\",\"size\":{size},\"before\":\"000000000000000000000000\","
        "\"after\":\"050000000000000000000000\",\"redacted\":[{offset},{length}]}],"
        "\"result\":{result},\"last_error_before\":{last_error_before},\"last_error\":{last_error}}";
    // Values go in as raw JSON text, which lets a test place 1e300, NaN or a whole object where a
    // number belongs; a string must bring its own quotes, as the default for `arg` does. The
    // search starts again from the front after each replacement, so a value must not contain its
    // own placeholder.
    for (const auto& v : values) {
        std::string key = "{" + v.first + "}";
        for (size_t at; (at = line.find(key)) != std::string::npos;) line.replace(at, key.size(), v.second);
    }
    return line;
}

// Ends every line with a newline, the last one too; a test that needs an unfinished last line
// appends it itself.
std::string Lines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

TEST(TraceReaderTest, ANumberThatIsNotAnIntegerInItsMembersRangeMakesItsLineNotRead) {
    // `member` is a placeholder of CallLine, `literal` the text put in its place, and `problem` a
    // part of what the reader must say about it.
    struct Case {
        const char* member;
        const char* literal;
        const char* problem;
    };
    // The bounds are tried one step outside: 18446744073709551616 is 2 to the 64th, 4294967296 is
    // 2 to the 32nd, and 9223372036854775808 is 2 to the 63rd. The text decides, not the value:
    // 2e0 equals 2 and is still refused as an integer. 01 gives a different error because the
    // parser takes 0 as the number and then meets a 1 where a comma or brace should be.
    const Case cases[] = {
        {"seq", "1e300", "\"seq\" is not an integer from 0 to 18446744073709551615"},
        {"seq", "-1e300", "\"seq\" is not an integer from 0 to"},
        {"seq", "-1", "\"seq\" is not an integer from 0 to"},
        {"seq", "18446744073709551616", "\"seq\" is not an integer from 0 to 18446744073709551615"},
        {"seq", "2.5", "\"seq\" is not an integer"},
        {"seq", "2e0", "\"seq\" is not an integer"},
        {"thread", "18446744073709551616", "\"thread\" is not an integer"},
        {"in_event", "0.5", "\"in_event\" is not an integer"},
        {"instance", "-1", "\"instance\" is not an integer"},
        {"last_error", "4294967296", "\"last_error\" is not an integer from 0 to 4294967295"},
        {"last_error", "-1", "\"last_error\" is not an integer from 0 to 4294967295"},
        {"last_error_before", "1e10", "\"last_error_before\" is not an integer"},
        {"value", "9223372036854775808", "argument device is not an integer from -9223372036854775808 to 9223372036854775807"},
        {"value", "-9223372036854775809", "argument device is not an integer from -9223372036854775808"},
        {"value", "1e300", "argument device is not an integer"},
        {"value", "0.5", "argument device is not an integer"},
        {"size", "1e300", "argument status: \"size\" is not an integer"},
        {"size", "-12", "argument status: \"size\" is not an integer"},
        {"offset", "1e300", "argument status: the offset in \"redacted\" is not an integer"},
        {"length", "-4", "argument status: the length in \"redacted\" is not an integer"},
        {"result", "9223372036854775808", "\"result\" is not an integer"},
        {"result", "-1e300", "\"result\" is not an integer"},
        {"result", "0.5", "\"result\" is not an integer"},
        {"result", "{\"instance\":1e300}", "the result's \"instance\" is not an integer"},
        {"end_ms", "\"soon\"", "\"end_ms\" is not a number"},
        // Numbers a double does not hold, and texts that are no JSON numbers.
        {"ms", "1e999", "number beyond the range of a double"},
        {"ms", "-1e999", "number beyond the range of a double"},
        {"ms", "NaN", "bad number"},
        {"ms", "-Infinity", "bad number"},
        {"ms", "+1", "bad number"},
        {"ms", ".5", "bad number"},
        {"ms", "01", "expected , or }"},
        {"ms", "1.", "bad number"},
        {"ms", "1e", "bad number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.member) + " " + c.literal);
        std::map<std::string, std::string> bad = {{"seq", "2"}};
        // Assigned after the default seq of 2, so when the member under test is seq itself the bad
        // literal replaces it.
        bad[c.member] = c.literal;
        std::string text = Lines({kHeader, CallLine({{"seq", "1"}}), CallLine(bad), CallLine({{"seq", "3"}})});
        vtrace::Trace trace;
        std::string error;
        ASSERT_TRUE(vtrace::ReadTraceText(text, trace, error)) << error;
        ASSERT_EQ(trace.problems.size(), 1u) << text;
        // rfind with position 0 looks only at the start of the text, so this checks that the
        // problem begins with its line number.
        EXPECT_EQ(trace.problems[0].rfind("line 3: ", 0), 0u) << trace.problems[0];
        EXPECT_NE(trace.problems[0].find(c.problem), std::string::npos) << trace.problems[0];
        ASSERT_EQ(trace.entries.size(), 2u);
        EXPECT_EQ(trace.entries[0].seq, 1u);
        EXPECT_EQ(trace.entries[1].seq, 3u);
    }
}

TEST(TraceReaderTest, AHeaderWhoseNumbersAreNotIntegersInRangeIsNotRead) {
    struct Case {
        const char* header;
        const char* problem;
    };
    // These members must fit an int: 2147483648 is one above the largest. Fractions are refused as
    // well as numbers out of range.
    const Case cases[] = {
        {"{\"format\":\"zarn-vendor-trace\",\"version\":1e300}", "\"version\" is not an integer from -2147483648 to 2147483647"},
        {"{\"format\":\"zarn-vendor-trace\",\"version\":-1e300}", "\"version\" is not an integer"},
        {"{\"format\":\"zarn-vendor-trace\",\"version\":1.5}", "\"version\" is not an integer"},
        {"{\"format\":\"zarn-vendor-trace\",\"version\":1,\"file\":2147483648}", "\"file\" is not an integer"},
        {"{\"format\":\"zarn-vendor-trace\",\"version\":1,\"pointer_bits\":32.5}", "\"pointer_bits\" is not an integer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        // As a later file's header, the line is reported and the rest read.
        vtrace::Trace trace;
        std::string error;
        ASSERT_TRUE(vtrace::ReadTraceText(Lines({kHeader, CallLine({}), c.header}), trace, error)) << error;
        ASSERT_EQ(trace.problems.size(), 1u);
        EXPECT_EQ(trace.problems[0].rfind("line 3: ", 0), 0u) << trace.problems[0];
        EXPECT_NE(trace.problems[0].find(c.problem), std::string::npos) << trace.problems[0];
        EXPECT_EQ(trace.headers.size(), 1u);
        EXPECT_EQ(trace.entries.size(), 1u);
        // As the only header, the trace has none, and says why.
        EXPECT_FALSE(vtrace::ReadTraceText(Lines({c.header, CallLine({})}), trace, error));
        // The error must name both the missing header and the reason its line was not accepted, or
        // a reader of it would look for a header that is plainly there.
        EXPECT_NE(error.find("no trace header"), std::string::npos) << error;
        EXPECT_NE(error.find(std::string("line 1: ") + c.problem), std::string::npos) << error;
    }
}

// A line of exactly `bytes` bytes: a note whose text fills it.
std::string NoteOf(size_t bytes, uint64_t seq) {
    // The head is built first because its length depends on the digits of `seq`; the filler then
    // makes up the rest.
    std::string head = "{\"seq\":" + std::to_string(seq) + ",\"kind\":\"note\",\"ms\":1,\"text\":\"";
    // The 2 stands for the closing quote and brace. `bytes` must be at least the head's length
    // plus 2, since the subtraction is unsigned and would wrap.
    return head + std::string(bytes - head.size() - 2, 'n') + "\"}";
}

TEST(TraceReaderTest, ALineLongerThanTheBoundIsReportedAndSkippedAndTheLinesAroundItAreRead) {
    const size_t bound = vtrace::kMaxLineBytes;
    struct Case {
        const char* what;
        std::string text;
        std::vector<uint64_t> read;  // the seqs of the entries read
        std::string problem;
    };
    // The bound leaves out the newline: a line of exactly that many bytes is read, and one byte
    // more is not. In the second case the note is a byte shorter, so that with its CR it fills the
    // bound. CallLine without values has seq 2, hence the 2 in each list. A line of nine times the
    // bound is still one line and gives one problem.
    const Case cases[] = {
        {"a line of the bound's length", Lines({kHeader, NoteOf(bound, 1), CallLine({})}), {1, 2}, ""},
        {"a line of the bound's length ending in CR LF", Lines({kHeader, NoteOf(bound - 1, 1) + "\r", CallLine({})}),
         {1, 2}, ""},
        {"one byte more", Lines({kHeader, NoteOf(bound + 1, 1), CallLine({})}), {2},
         "line 2: longer than " + std::to_string(bound) + " bytes, not read"},
        {"many times the bound", Lines({kHeader, CallLine({{"seq", "1"}}), NoteOf(9 * bound, 5), CallLine({})}),
         {1, 2}, "line 3: longer than " + std::to_string(bound) + " bytes, not read"},
        {"the last line, without its end", Lines({kHeader, CallLine({})}) + NoteOf(2 * bound, 5), {2},
         "line 3: longer than " + std::to_string(bound) + " bytes, not read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Goes through a file and ReadTrace, not ReadTraceText, so that the lines are read the way
        // a real trace is.
        TempDir dir;
        dir.Write("long.jsonl", c.text);
        vtrace::Trace trace;
        std::string error;
        ASSERT_TRUE(vtrace::ReadTrace(dir.File("long.jsonl"), trace, error)) << error;
        std::vector<uint64_t> read;
        for (const vtrace::Entry& entry : trace.entries) read.push_back(entry.seq);
        EXPECT_EQ(read, c.read);
        // The whole list is compared, so a skipped line may leave neither a second problem nor a
        // fragment reported as a line of its own.
        EXPECT_EQ(trace.problems, c.problem.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.problem});
    }
}

TEST(TraceReaderTest, ALongTraceKeepsTheFirstLinesItCannotReadAndCountsTheRest) {
    // Some 12 MB: every other line is not read.
    const size_t pairs = 16000;
    std::string text = std::string(kHeader) + "\n";
    for (size_t i = 1; i <= pairs; ++i) {
        text += CallLine({{"seq", std::to_string(i)}}) + "\n";
        text += CallLine({{"seq", std::to_string(i)}, {"value", "1e300"}}) + "\n";
    }
    // 10u << 20 is 10,485,760 bytes; the check keeps the trace long should CallLine ever become
    // shorter.
    ASSERT_GT(text.size(), 10u << 20);
    TempDir dir;
    dir.Write("long.jsonl", text);
    vtrace::Trace trace;
    std::string error;
    ASSERT_TRUE(vtrace::ReadTrace(dir.File("long.jsonl"), trace, error)) << error;
    // Every good line is still read after the list of problems is full; only the texts of later
    // problems are dropped.
    EXPECT_EQ(trace.entries.size(), pairs);
    ASSERT_EQ(trace.problems.size(), vtrace::kMaxProblems);
    EXPECT_EQ(trace.problemsDropped, pairs - vtrace::kMaxProblems);
    EXPECT_EQ(trace.problems.front().rfind("line 3: argument device is not an integer", 0), 0u) << trace.problems.front();
    // The last problem kept is that of pair kMaxProblems, whose bad line is 2 * kMaxProblems + 1.
    // This shows that the first ones are kept and not the latest.
    EXPECT_EQ(trace.problems.back().rfind("line " + std::to_string(2 * vtrace::kMaxProblems + 1) + ": ", 0), 0u)
        << trace.problems.back();
}

TEST(TraceReaderTest, AProblemIsCutAtItsBoundWithinACharacter) {
    // An argument's name of 3000 two-byte characters after an ASCII one,
    // named in the problem: the bound falls inside a character.
    std::string name = "x";
    // The bytes C3 A9 are one character in UTF-8, so the name comes to 1 + 2 * 3000 = 6001 bytes.
    for (int i = 0; i < 3000; ++i) name += "\xc3\xa9";
    vtrace::Trace trace;
    std::string error;
    ASSERT_TRUE(vtrace::ReadTraceText(Lines({kHeader, CallLine({{"arg", "\"" + name + "\""}, {"value", "0.5"}})}), trace,
                                      error))
        << error;
    ASSERT_EQ(trace.problems.size(), 1u);
    const std::string& problem = trace.problems[0];
    EXPECT_LE(problem.size(), vtrace::kMaxProblemBytes);
    EXPECT_EQ(problem.rfind("line 2: argument x\xc3\xa9", 0), 0u) << problem.substr(0, 40);
    // Guards the substr below: with fewer than 5 bytes the unsigned subtraction would wrap and
    // substr would throw.
    ASSERT_GE(problem.size(), 5u);
    // The last five bytes are one whole two-byte character and the three dots. A cut inside a
    // character would leave a lone C3 before the dots.
    EXPECT_EQ(problem.substr(problem.size() - 5), "\xc3\xa9...");
}

// The innermost 0 counts as a level, so there are depth - 1 brackets on each side: Nested(1) is 0
// and Nested(3) is [[0]]. `depth` must be at least 1.
std::string Nested(int depth) { return std::string(static_cast<size_t>(depth - 1), '[') + "0" + std::string(static_cast<size_t>(depth - 1), ']'); }

TEST(TraceReaderTest, JsonNestedDeeperOrLongerThanItsBoundsIsRefused) {
    struct Case {
        const char* what;
        std::string text;
        std::string error;  // "" when it parses
    };
    // The array itself counts as a value. With a bound of 5, the loop would add three zeros to the
    // first, and 4 zeros and the array make 5; the closing bracket is added in the cases below.
    std::string values = "[0";
    for (size_t i = 2; i < kMaxJsonValues; ++i) values += ",0";
    // The bounds are tried exactly and one beyond. The text of 1,048,576 opening brackets is never
    // closed, yet the error must be about depth: the parser has to stop at its bound instead of
    // following them all.
    const Case cases[] = {
        {"the deepest", Nested(kMaxJsonDepth), ""},
        {"one deeper", Nested(kMaxJsonDepth + 1), "nesting too deep"},
        {"far deeper", std::string(1 << 20, '['), "nesting too deep"},
        {"the most values", values + "]", ""},
        {"one value more", values + ",0]", "too many values"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JsonValue value;
        std::string error;
        EXPECT_EQ(ParseJson(c.text, value, error), c.error.empty()) << error;
        // An empty expected error matches any text here, so for the cases that parse it is the
        // line above that decides.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << error;
    }
    // In a trace, such a line is one not read.
    vtrace::Trace trace;
    std::string error;
    std::string deep = CallLine({{"value", "0"}});
    // Inserted before the line's closing brace as one more member. Nested(kMaxJsonDepth) parses on
    // its own, but inside the line's object it lies one level deeper and so goes past the bound.
    deep.insert(deep.size() - 1, ",\"extra\":" + Nested(kMaxJsonDepth));
    ASSERT_TRUE(vtrace::ReadTraceText(Lines({kHeader, deep}), trace, error)) << error;
    ASSERT_EQ(trace.problems.size(), 1u);
    EXPECT_EQ(trace.problems[0].rfind("line 2: nesting too deep", 0), 0u) << trace.problems[0];
}

TEST(TraceReaderTest, JsonIntegersReadExactlyWithinTheirRange) {
    struct Case {
        const char* text;
        bool isInteger;  // Integer(LLONG_MIN, LLONG_MAX)
        long long integer;
        bool isUnsigned;  // Unsigned(ULLONG_MAX)
        unsigned long long unsignedValue;
    };
    // The two readings have different ranges: -0 is the integer 0 but is refused as unsigned, and
    // 9223372036854775808 fits only the unsigned one. 9007199254740993 is 2 to the 53rd plus 1,
    // which a double would round. The lowest value is written as -9223372036854775807LL - 1
    // because its digits without the sign do not fit a long long. 1e3 and 1.0 are refused for the
    // way they are written.
    const Case cases[] = {
        {"0", true, 0, true, 0},
        {"-0", true, 0, false, 0},
        {"9007199254740993", true, 9007199254740993LL, true, 9007199254740993ULL},  // not a double
        {"9223372036854775807", true, 9223372036854775807LL, true, 9223372036854775807ULL},
        {"-9223372036854775808", true, -9223372036854775807LL - 1, false, 0},
        {"9223372036854775808", false, 0, true, 9223372036854775808ULL},
        {"18446744073709551615", false, 0, true, 18446744073709551615ULL},
        {"18446744073709551616", false, 0, false, 0},
        {"1e3", false, 0, false, 0},
        {"1.0", false, 0, false, 0},
        {"\"1\"", false, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        JsonValue value;
        std::string error;
        ASSERT_TRUE(ParseJson(c.text, value, error)) << error;
        // 42 is the value of none of the cases, so finding it afterwards shows that a refused
        // reading leaves its output untouched.
        long long integer = 42;
        unsigned long long unsignedValue = 42;
        EXPECT_EQ(value.Integer(LLONG_MIN, LLONG_MAX, integer), c.isInteger);
        EXPECT_EQ(integer, c.isInteger ? c.integer : 42);
        EXPECT_EQ(value.Unsigned(ULLONG_MAX, unsignedValue), c.isUnsigned);
        EXPECT_EQ(unsignedValue, c.isUnsigned ? c.unsignedValue : 42u);
    }
    JsonValue value;
    std::string error;
    ASSERT_TRUE(ParseJson("[5, -3, 7]", value, error));
    long long out = 0;
    // 5 lies below the range's 6 and -3 below its -2, while 7 is accepted in the range 6 to 7: the
    // upper bound is part of the range.
    EXPECT_FALSE(value[0].Integer(6, 10, out));
    EXPECT_FALSE(value[1].Integer(-2, 10, out));
    EXPECT_TRUE(value[2].Integer(6, 7, out));
    EXPECT_EQ(out, 7);
}

}  // namespace
