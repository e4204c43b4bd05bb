#pragma once
// The master password and the in-memory session, and the encryption of
// single notes: the operations behind the vault commands.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "notes/note_context.hpp"
#include "vault/note_view.hpp"

namespace quillpad::commands {
class CommandTable;
}

namespace quillpad::vault {

// Told after a change; never called with a lock held.
class VaultEvents {
public:
    virtual ~VaultEvents() = default;
    // Unlocked (also by setting a password) or locked.
    virtual void vault_changed(bool unlocked) = 0;
    // These notes were stored anew (sealed under new keys, or fingerprinted
    // anew), perhaps under the stamp they had: they are due in the folder.
    virtual void notes_rekeyed(const std::vector<std::string>& ids) = 0;
    // Takes in what the other computers changed, before a password change
    // seals the notes anew; failures are the callee's to log.
    virtual void catch_up() {}
    // The key salt shared with the other computers this one syncs with,
    // offering `proposal` (unpadded base64) when they have none yet; nothing
    // when this computer shares notes with no other.
    virtual std::optional<std::string> shared_salt(const std::string& proposal) {
        (void)proposal;
        return std::nullopt;
    }
};

// Wrong passwords in a row, and the time before which the next check is
// refused without running Argon2.
struct GuessBackoff {
    int failures = 0;
    int64_t retry_at_ms = 0;
};

inline int64_t steady_millis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct VaultContext {
    VaultContext(notes::NoteContext& n, KeySlot& k, VaultEvents& e) : notes(n), key(k), events(e) {}

    notes::NoteContext& notes;
    KeySlot& key;
    VaultEvents& events;
    // Serialises unlock and set-password, which read the stored password
    // and later act on it (taken before the db lock). Held across Argon2
    // runs; nothing else waits for it.
    std::mutex password_ops;
    // Slows guessing through the commands; a refusal is answered at once.
    base::Locked<GuessBackoff> backoff;
    std::function<int64_t()> steady_clock = steady_millis;
};

struct VaultStatus {
    bool has_password = false;
    bool unlocked = false;
    int64_t encrypted_count = 0;
};

// Each throws commands::AppError with the vault's messages.
VaultStatus vault_status(VaultContext& vault);
void set_password(VaultContext& vault, const std::optional<std::string>& old_password,
                  const std::string& new_password);
void unlock(VaultContext& vault, const std::string& password);
void lock(VaultContext& vault);
void encrypt_note(VaultContext& vault, const std::string& id);
void decrypt_note(VaultContext& vault, const std::string& id);

void register_vault_commands(commands::CommandTable& table, VaultContext& vault);

}  // namespace quillpad::vault
