// Must never crash, leak or read past the blob, nor open a blob that was
// not sealed under the key and for the note (every changed byte, and
// another note id, is refused).
#include <string>
#include <vector>

#include "commands/app_error.hpp"
#include "fuzz_check.hpp"
#include "text/utf8.hpp"
#include "vault/note_keys.hpp"

using namespace quillpad;

namespace {

const vault::NoteKeys& fixed_keys() {
    static const vault::NoteKeys keys = [] {
        vault::Key note, earlier;
        for (size_t i = 0; i < note.size(); ++i) {
            note.bytes[i] = static_cast<uint8_t>(i * 7 + 1);
            earlier.bytes[i] = static_cast<uint8_t>(i * 5 + 3);
        }
        return vault::NoteKeys(note, earlier);
    }();
    return keys;
}

const std::string kNoteId = "0123456789abcdef01234567";

bool is_decrypt_refusal(const commands::AppError& error) {
    return error.display() == "加密错误: 密文格式错误" ||
           error.display() == "加密错误: 解密失败（密钥不匹配或数据损坏）";
}

// The input as a stored blob from the database.
void check_stored_blob(const std::vector<uint8_t>& blob) {
    try {
        const auto text = vault::open_blob(fixed_keys(), blob, kNoteId);
        fuzz::require(text::is_valid_utf8(text), "opened text is UTF-8");
    } catch (const commands::AppError& error) {
        fuzz::require(is_decrypt_refusal(error), "refused with a decrypt message");
    }
}

// The input as note text: sealed, it opens to itself; one flipped byte
// anywhere makes it unreadable.
void check_sealed_text(const std::string& text, size_t flip_seed) {
    auto blob = vault::seal(fixed_keys().note, text, kNoteId);
    fuzz::require(blob.size() == text.size() + 32, "mark, nonce and tag around the text");
    if (text::is_valid_utf8(text))
        fuzz::require(vault::try_open_blob(fixed_keys(), blob, kNoteId) == text, "sealed text opens to itself");
    fuzz::require(!vault::try_open_blob(fixed_keys(), blob, kNoteId + "0"), "another note's id is refused");
    blob[flip_seed % blob.size()] ^= static_cast<uint8_t>(1 + flip_seed % 255);
    fuzz::require(!vault::try_open_blob(fixed_keys(), blob, kNoteId), "a changed blob is refused");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    check_stored_blob(std::vector<uint8_t>(data, data + size));
    size_t flip_seed = size;
    for (size_t i = 0; i < size; ++i) flip_seed = flip_seed * 31 + data[i];
    check_sealed_text(std::string(fuzz::as_text(data, size)), flip_seed);
    return 0;
}
