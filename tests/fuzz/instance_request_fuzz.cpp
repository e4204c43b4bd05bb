// Must never crash, read past the bytes received or take a frame whose
// parts could not have been sent (a "|" inside a part, text that is not UTF-8).
#include "fuzz_check.hpp"
#include "instance/request.hpp"
#include "text/utf8.hpp"

using namespace quillpad;
using instance::ParseResult;

namespace {

bool well_formed_part(const std::string& part) {
    return part.find('|') == std::string::npos && part.find('\0') == std::string::npos &&
           text::is_valid_utf8(part);
}

std::size_t payload_length(std::string_view bytes) {
    std::size_t length = 0;
    for (int i = 7; i >= 4; --i) length = (length << 8) | static_cast<unsigned char>(bytes[i]);
    return length;
}

// What a frame that arrives in pieces must do: wait until its last byte.
void check_prefixes_wait(std::string_view frame) {
    for (size_t size = 0; size < frame.size(); ++size)
        fuzz::require(instance::parse_request(frame.substr(0, size)).status ==
                          ParseResult::Status::Incomplete,
                      "a frame's first bytes are incomplete");
}

void check_complete(std::string_view bytes, const instance::Request& request) {
    fuzz::require(well_formed_part(request.working_dir), "working folder well formed");
    for (const auto& arg : request.args) fuzz::require(well_formed_part(arg), "argument well formed");
    // The parts sent again read back as they are.
    const auto again = instance::parse_request(instance::encode_frame(
        request.tag, instance::build_payload(request.working_dir, request.args)));
    fuzz::require(again.status == ParseResult::Status::Complete &&
                      again.request.working_dir == request.working_dir &&
                      again.request.args == request.args && again.request.tag == request.tag,
                  "a request sent again reads back the same");
    check_prefixes_wait(bytes.substr(0, instance::kHeaderSize + payload_length(bytes)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const auto bytes = fuzz::as_text(data, size);
    const ParseResult result = instance::parse_request(bytes);
    switch (result.status) {
        case ParseResult::Status::Complete: check_complete(bytes, result.request); break;
        case ParseResult::Status::Rejected:
            fuzz::require(!result.reason.empty(), "a refusal says why");
            break;
        case ParseResult::Status::Incomplete:
            fuzz::require(size < instance::kHeaderSize + instance::kMaxPayload,
                          "waits only for a frame it would take");
            break;
    }
    return 0;
}
