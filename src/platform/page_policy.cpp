#include "platform/page_policy.hpp"

namespace quillpad::platform {

std::string content_security_policy(std::string_view origin) {
    const std::string o(origin);
    return "default-src 'none'; "
           "script-src " + o + "; "
           "style-src " + o + " 'unsafe-inline'; "
           "img-src " + o + " data:; "
           "font-src " + o + " data:; "
           "connect-src " + o + "; "
           "media-src " + o + " data: blob:; "
           "base-uri 'none'; form-action 'none'; frame-src 'none'; object-src 'none'";
}

}  // namespace quillpad::platform
