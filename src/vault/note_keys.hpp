#pragma once
// The keys of an unlocked vault and what they do to a stored blob.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "vault/master_key.hpp"
#include "vault/note_cipher.hpp"

namespace quillpad::vault {

struct NoteKeys {
    // Seals and opens bound blobs.
    explicit NoteKeys(const Key& note, const std::optional<Key>& unbound = std::nullopt);

    Key note;
    // The key of earlier versions: opens their unbound blobs, never seals.
    std::optional<Key> unbound;
    // HKDF-Expand(note, "quillpad-fingerprint/1"): keys the fingerprints of
    // encrypted notes.
    Key fingerprint;
};

// Both keys the password gives with `salt`.
NoteKeys derive_note_keys(std::string_view password, const Salt& salt);

// A bound blob under the note key and `binding_id`, or an unbound one under
// the earlier key; throws the decryption's Vault error when it does not open.
std::string open_blob(const NoteKeys& keys, const std::vector<uint8_t>& blob,
                      std::string_view binding_id);
// As open_blob, with nothing for any failure.
std::optional<std::string> try_open_blob(const NoteKeys& keys, const std::vector<uint8_t>& blob,
                                         std::string_view binding_id);

// "hmac:" and 64 lowercase hex digits of HMAC-SHA-256 under the fingerprint
// key, over what the plain fingerprint hashes: only computers holding the
// key can compare two encrypted texts.
std::string keyed_fingerprint(const NoteKeys& keys, const std::string& text, bool todo);
bool is_keyed_fingerprint(std::string_view fingerprint);

}  // namespace quillpad::vault
