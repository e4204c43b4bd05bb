#pragma once
// The message a second start sends to the running instance, and its reader.
// The reader is a pure function of the bytes received so far, so a stream
// can be fed to it piece by piece and hostile bytes can be thrown at it.
//
// Frame: the tag as 4 bytes little-endian, the payload length as 4 bytes
// little-endian, then the payload: UTF-8 text "<working dir>|<arg0>|<arg1>..."
// ending in one zero byte.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillpad::instance {

inline constexpr std::uint32_t kRequestTag = 1542;
inline constexpr std::size_t kHeaderSize = 8;
// Far above any real working directory and argument list; a longer frame is
// refused before its payload is read.
inline constexpr std::uint32_t kMaxPayload = 64 * 1024;

// What the primary writes back: at once when a frame is read, and from its
// main loop before the request is acted on.
inline constexpr char kReceived = 'R';
inline constexpr char kAcknowledged = 'A';

struct Request {
    std::uint32_t tag = 0;
    std::string working_dir;
    std::vector<std::string> args;
};

struct ParseResult {
    enum class Status { Incomplete, Complete, Rejected } status;
    Request request;     // when Complete
    std::string reason;  // when Rejected
};

// Reads one frame from the start of `bytes`. Incomplete: more bytes may
// complete it. Rejected: no further bytes can make it a frame.
ParseResult parse_request(std::string_view bytes);

// The payload's text up to its first zero byte (invalid UTF-8 replaced),
// split at every "|": the working directory, then the arguments.
Request split_payload(std::uint32_t tag, std::string_view payload);

// "<working dir>|<arg>|<arg>...\0"; no escaping, as the reader splits at every "|".
std::string build_payload(std::string_view working_dir, const std::vector<std::string>& args);
std::string encode_frame(std::uint32_t tag, std::string_view payload);

}  // namespace quillpad::instance
