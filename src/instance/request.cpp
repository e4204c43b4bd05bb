#include "instance/request.hpp"

#include "text/utf8.hpp"

namespace quillpad::instance {
namespace {

std::uint32_t read_u32(std::string_view bytes) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[i]);
    return value;
}

void append_u32(std::string& out, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

Request split_payload(std::uint32_t tag, std::string_view payload) {
    const auto text = text::replace_invalid_utf8(payload.substr(0, payload.find('\0')));
    Request request{tag, {}, {}};
    std::size_t bar = text.find('|');
    request.working_dir = text.substr(0, bar);
    while (bar != std::string::npos) {
        const std::size_t start = bar + 1;
        bar = text.find('|', start);
        request.args.push_back(text.substr(start, bar == std::string::npos ? bar : bar - start));
    }
    return request;
}

ParseResult parse_request(std::string_view bytes) {
    using Status = ParseResult::Status;
    if (bytes.size() < kHeaderSize) return {Status::Incomplete, {}, {}};
    const std::uint32_t tag = read_u32(bytes);
    const std::uint32_t length = read_u32(bytes.substr(4));
    if (length > kMaxPayload) return {Status::Rejected, {}, "payload of " + std::to_string(length) + " bytes"};
    if (bytes.size() < kHeaderSize + length) return {Status::Incomplete, {}, {}};
    return {Status::Complete, split_payload(tag, bytes.substr(kHeaderSize, length)), {}};
}

std::string build_payload(std::string_view working_dir, const std::vector<std::string>& args) {
    std::string payload(working_dir);
    for (const auto& arg : args) payload.append("|").append(arg);
    payload.push_back('\0');
    return payload;
}

std::string encode_frame(std::uint32_t tag, std::string_view payload) {
    std::string frame;
    append_u32(frame, tag);
    append_u32(frame, static_cast<std::uint32_t>(payload.size()));
    frame.append(payload);
    return frame;
}

}  // namespace quillpad::instance
