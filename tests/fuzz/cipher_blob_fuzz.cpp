// Must never crash, leak or read past the blob, nor open a blob that was
// not sealed under the key (every changed byte is refused).
#include <string>
#include <vector>

#include "commands/app_error.hpp"
#include "fuzz_check.hpp"
#include "text/utf8.hpp"
#include "vault/note_cipher.hpp"

using namespace quillpad;

namespace {

const vault::Key& fixed_key() {
    static const vault::Key key = [] {
        vault::Key k;
        for (size_t i = 0; i < k.size(); ++i) k.bytes[i] = static_cast<uint8_t>(i * 7 + 1);
        return k;
    }();
    return key;
}

bool is_decrypt_refusal(const commands::AppError& error) {
    return error.display() == "加密错误: 密文格式错误" ||
           error.display() == "加密错误: 解密失败（密钥不匹配或数据损坏）";
}

// The input as a stored blob from the database.
void check_stored_blob(const std::vector<uint8_t>& blob) {
    try {
        const auto text = vault::decrypt(fixed_key(), blob);
        fuzz::require(text::is_valid_utf8(text), "opened text is UTF-8");
    } catch (const commands::AppError& error) {
        fuzz::require(is_decrypt_refusal(error), "refused with a decrypt message");
    }
}

// The input as note text: sealed, it opens to itself; one flipped byte
// anywhere makes it unreadable.
void check_sealed_text(const std::string& text, size_t flip_seed) {
    auto blob = vault::seal(fixed_key(), text);
    fuzz::require(blob.size() == text.size() + 28, "nonce and tag around the text");
    if (text::is_valid_utf8(text))
        fuzz::require(vault::open(fixed_key(), blob) == text, "sealed text opens to itself");
    blob[flip_seed % blob.size()] ^= static_cast<uint8_t>(1 + flip_seed % 255);
    fuzz::require(!vault::open(fixed_key(), blob), "a changed blob is refused");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    check_stored_blob(std::vector<uint8_t>(data, data + size));
    size_t flip_seed = size;
    for (size_t i = 0; i < size; ++i) flip_seed = flip_seed * 31 + data[i];
    check_sealed_text(std::string(fuzz::as_text(data, size)), flip_seed);
    return 0;
}
