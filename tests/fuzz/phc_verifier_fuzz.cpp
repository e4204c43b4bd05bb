// Must never crash, leak or hang on a stored verifier, whatever costs it
// names, nor accept the password against a verifier that does not hold it.
#include <string>

#include "fuzz_check.hpp"
#include "vault/master_key.hpp"

using namespace quillpad;

namespace {
// The password of the seed verifiers.
constexpr std::string_view kPassword = "密码1234";
// Costs cheap enough to run Argon2 on every input that names them.
constexpr uint32_t kRunMemoryKiB = 64;
constexpr uint32_t kRunIterations = 2;

bool within_limits(const vault::PhcVerifier& v) {
    return v.memory_kib <= vault::kMaxVerifierMemoryKiB &&
           v.iterations <= vault::kMaxVerifierIterations && v.lanes <= vault::kMaxVerifierLanes &&
           !v.salt.empty() && !v.hash.empty();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const std::string verifier(fuzz::as_text(data, size));
    const auto parsed = vault::parse_verifier(verifier);
    if (!parsed) {
        fuzz::require(vault::verify_password(verifier, kPassword) == vault::Verdict::Malformed,
                      "an unreadable verifier is malformed");
        return 0;
    }
    fuzz::require(within_limits(*parsed), "costs within the limits");
    if (parsed->memory_kib <= kRunMemoryKiB && parsed->iterations <= kRunIterations) {
        const auto verdict = vault::verify_password(verifier, kPassword);
        if (verdict == vault::Verdict::Match)
            fuzz::require(vault::verify_password(verifier, "密码1235") == vault::Verdict::Mismatch,
                          "another password does not match");
    }
    return 0;
}
