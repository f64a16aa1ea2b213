// Trace entries: each call or event as one JSON line (docs/trace.md).
#include <algorithm>
#include <cstring>

#include "recorder.h"
#include "vendor_trace.h"

namespace rec {
namespace {

thread_local uint64_t t_event = 0;  // the event whose relay runs on this thread

std::string Quoted(const std::string& text) { return vtrace::JsonBytes(text); }

}  // namespace

EventScope::EventScope(uint64_t seq) : outer_(t_event) { t_event = seq; }
EventScope::~EventScope() { t_event = outer_; }

Entry::Entry(Kind kind, std::string name)
    : kind_(kind), name_(std::move(name)), seq_(NextSeq()), thread_(platform::ThreadId()), inEvent_(t_event),
      ms_(Now()) {}

void Entry::AddNumber(const char* type, int64_t value) { args_.push_back({type, "\"value\":" + std::to_string(value)}); }
void Entry::AddNull(const char* type) { args_.push_back({type, "\"value\":null"}); }
void Entry::AddRelay(const char* type) { args_.push_back({type, "\"value\":\"relay\""}); }
void Entry::AddPointer(const char* type) { args_.push_back({type, "\"value\":\"pointer\""}); }

namespace {

// The record's bytes as hexadecimal, with the secret range as zeros.
std::string RecordHex(const void* record, size_t readable, vtrace::Redaction secret) {
    const auto* bytes = static_cast<const uint8_t*>(record);
    if (!secret.Any() || secret.offset >= readable) return vtrace::Hex(bytes, readable);
    std::vector<uint8_t> copy(bytes, bytes + readable);
    size_t end = secret.offset + secret.length < readable ? secret.offset + secret.length : readable;
    std::fill(copy.begin() + static_cast<std::ptrdiff_t>(secret.offset), copy.begin() + static_cast<std::ptrdiff_t>(end), 0);
    return vtrace::Hex(copy.data(), copy.size());
}

}  // namespace

void Entry::AddRecord(const char* type, const void* record, uint64_t size, bool written, vtrace::Redaction secret) {
    Argument arg;
    arg.type = type;
    arg.record = record;
    arg.readable = static_cast<size_t>(size < vtrace::kMaxRecordBytes ? size : vtrace::kMaxRecordBytes);
    arg.written = written;
    arg.secret = secret;
    arg.json = "\"size\":" + std::to_string(size) + ",\"before\":\"" + RecordHex(record, arg.readable, secret) + "\"";
    if (secret.Any()) {
        arg.json += ",\"redacted\":[" + std::to_string(secret.offset) + "," + std::to_string(secret.length) + "]";
    }
    if (size > arg.readable) arg.json += ",\"truncated\":true";
    args_.push_back(std::move(arg));
}

void Entry::AddText(const char* type, const char* text) {
    size_t length = strnlen(text, vtrace::kMaxTextBytes);
    bool whole = length < vtrace::kMaxTextBytes;  // the terminator lies within the bound
    std::string json = "\"text\":" + vtrace::JsonBytes(text, length) + ",\"before\":\"" +
                       vtrace::Hex(reinterpret_cast<const uint8_t*>(text), whole ? length + 1 : length) + "\"";
    if (!whole) json += ",\"truncated\":true";
    args_.push_back({type, json});
}

void Entry::ReadAfter() {
    for (Argument& arg : args_) {
        if (!arg.written || !arg.record) continue;
        arg.json += ",\"after\":\"" + RecordHex(arg.record, arg.readable, arg.secret) + "\"";
        arg.record = nullptr;
    }
}

void Entry::SetResult(int64_t value) { result_ = std::to_string(value); }
void Entry::SetInstanceResult(uint64_t instance) { result_ = "{\"instance\":" + std::to_string(instance) + "}"; }
void Entry::SetNullResult() { result_ = "null"; }

void Entry::Finish() {
    std::string line = "{\"seq\":" + std::to_string(seq_) + ",\"kind\":\"" + (kind_ == kCall ? "call" : "event") +
                       "\",\"name\":" + Quoted(name_);
    if (!via_.empty()) line += ",\"via\":" + Quoted(via_);
    line += ",\"thread\":" + std::to_string(thread_) + ",\"ms\":" + vtrace::Millis(ms_) +
            ",\"end_ms\":" + vtrace::Millis(Now());
    if (inEvent_) line += ",\"in_event\":" + std::to_string(inEvent_);
    if (instance_) line += ",\"instance\":" + std::to_string(instance_);
    line += ",\"args\":[";
    for (size_t i = 0; i < args_.size(); ++i) {
        line += i ? ",{" : "{";
        // A call's parameters are named and typed as the vendor header declares them.
        const Parameter* declared = parameters_ && i < parameters_->size() ? &(*parameters_)[i] : nullptr;
        if (declared) line += "\"name\":" + Quoted(declared->name) + ",";
        line += "\"type\":" + Quoted(declared ? declared->type : args_[i].type) + "," + args_[i].json + "}";
    }
    line += "]";
    if (!result_.empty()) line += ",\"result\":" + result_;
    line += lastErrors_;
    if (missing_) line += ",\"missing\":true";
    if (kind_ == kEvent) line += delivered_ ? ",\"delivered\":true" : ",\"delivered\":false";
    Write(line + "}", seq_);
}

std::string NoteLine(uint64_t seq, const std::string& text) {
    return "{\"seq\":" + std::to_string(seq) + ",\"kind\":\"note\",\"ms\":" + vtrace::Millis(Now()) +
           ",\"text\":" + Quoted(text) + "}";
}

void Note(const std::string& text, bool report) {
    uint64_t seq = NextSeq();
    Write(NoteLine(seq, text), seq);
    if (report) platform::Report(text);
}

std::vector<Parameter> Parameters(const char* list) {
    // "(int32_t device, VendorNetworkList* list, uint32_t size)": each
    // parameter's last word is its name, the words before it its type.
    std::vector<Parameter> parameters;
    std::string text = list ? list : "";
    size_t start = text.find('(') + 1;
    while (start > 0 && start < text.size()) {
        size_t end = text.find_first_of(",)", start);
        if (end == std::string::npos) break;
        std::string part = text.substr(start, end - start);
        size_t last = part.find_last_not_of(' ');
        size_t nameStart = part.find_last_of(" *&", last);
        if (last != std::string::npos && nameStart != std::string::npos) {
            Parameter parameter;
            parameter.name = part.substr(nameStart + 1, last - nameStart);
            std::string type = part.substr(0, nameStart + 1);
            size_t first = type.find_first_not_of(' '), tail = type.find_last_not_of(' ');
            parameter.type = first == std::string::npos ? "" : type.substr(first, tail - first + 1);
            parameters.push_back(parameter);
        }
        start = end + 1;
    }
    return parameters;
}

}  // namespace rec
