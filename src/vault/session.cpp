// The master password and the in-memory session.
#include <algorithm>
#include <cstdint>

#include <spdlog/fmt/fmt.h>

#include "commands/app_error.hpp"
#include "logging/best_effort.hpp"
#include "logging/logging.hpp"
#include "notes/db_access.hpp"
#include "notes/repository.hpp"
#include "vault/master_key.hpp"
#include "vault/note_encryption.hpp"
#include "vault/vault.hpp"

namespace quillpad::vault {

namespace {

using commands::AppError;

const std::string kVerifierKey = "vault_verifier";
const std::string kSaltKey = "vault_session_salt";
const std::string kCountEncrypted =
    "SELECT COUNT(*) FROM notes WHERE deleted=0 AND encrypted=1";

struct StoredPassword {
    std::optional<std::string> verifier;
    std::optional<std::string> salt;
};

// What a change carries over from the password it replaces: the keys the
// notes are encrypted under, when the stored salt still gives them.
struct PreviousPassword {
    std::optional<NoteKeys> keys;
};

struct NewPassword {
    std::string verifier;
    Salt salt;
    NoteKeys keys;
    // The verifier and the salt are the stored ones: only the notes change.
    bool stored_already = false;
};

StoredPassword read_stored(VaultContext& vault) {
    return notes::with_db(vault.notes, [](notes::Database& db) {
        return StoredPassword{notes::kv_get(db, kVerifierKey), notes::kv_get(db, kSaltKey)};
    });
}

// Unicode scalar values of well-formed UTF-8: the bytes that start one.
size_t character_count(const std::string& text) {
    return std::count_if(text.begin(), text.end(),
                         [](char c) { return (static_cast<uint8_t>(c) & 0xC0) != 0x80; });
}

// From the third wrong password in a row the next check waits 1 s, doubling
// up to 30 s.
constexpr int kFreeGuesses = 2;
constexpr int64_t kFirstDelayMs = 1000;
constexpr int64_t kLongestDelayMs = 30'000;

int64_t delay_after(int failures) {
    if (failures <= kFreeGuesses) return 0;
    const int doublings = std::min(failures - kFreeGuesses - 1, 5);
    return std::min(kFirstDelayMs << doublings, kLongestDelayMs);
}

void refuse_while_waiting(VaultContext& vault) {
    const int64_t wait_ms = vault.backoff.lock()->retry_at_ms - vault.steady_clock();
    if (wait_ms <= 0) return;
    const int64_t seconds = (std::min(wait_ms, kLongestDelayMs) + 999) / 1000;
    throw AppError::vault("尝试次数过多，请 " + std::to_string(seconds) + " 秒后再试");
}

void count_guess(VaultContext& vault, bool matched) {
    auto backoff = vault.backoff.lock();
    backoff->failures = matched ? 0 : backoff->failures + 1;
    backoff->retry_at_ms = vault.steady_clock() + delay_after(backoff->failures);
}

// A wrong password slows the next guesses; a right one lifts the delay.
void require_match(VaultContext& vault, const std::string& verifier, const std::string& password,
                   const std::string& mismatch) {
    refuse_while_waiting(vault);
    const Verdict verdict = verify_password(verifier, password);
    if (verdict != Verdict::Malformed) count_guess(vault, verdict == Verdict::Match);
    switch (verdict) {
        case Verdict::Match: return;
        case Verdict::Mismatch: throw AppError::vault(mismatch);
        case Verdict::Malformed: throw AppError::vault("验证凭据损坏");
    }
}

// The keys the stored notes are encrypted under; nothing when the stored
// salt cannot give them.
std::optional<NoteKeys> previous_keys(const std::string& password,
                                      const std::optional<std::string>& salt) {
    const auto decoded = salt ? decode_salt(*salt) : std::nullopt;
    if (!decoded) return std::nullopt;
    return derive_note_keys(password, *decoded);
}

std::vector<uint8_t> verifier_salt(const std::string& verifier) {
    const auto parsed = parse_verifier(verifier);
    return parsed ? parsed->salt : std::vector<uint8_t>{};
}

// The salt the computers sharing notes agreed on, or `own` when they share
// none, the shared one cannot be read or it is the verifier's own salt
// (which would tie the note key to a hash kept in the database).
Salt agreed_salt(VaultContext& vault, const Salt& own, const std::vector<uint8_t>& verifier_salt) {
    std::optional<std::string> shared;
    logging::best_effort("vault", "agree on the key salt with the sync folder",
                         [&] { shared = vault.events.shared_salt(encode_salt(own)); });
    if (!shared) return own;
    const auto decoded = decode_salt(*shared);
    const auto log = logging::logger("vault");
    if (!decoded) {
        log->warn("同步目录中的密钥盐损坏，沿用本机的");
        return own;
    }
    if (std::equal(decoded->begin(), decoded->end(), verifier_salt.begin(), verifier_salt.end())) {
        log->warn("同步目录中的密钥盐与本机验证凭据的盐相同，拒绝采用，沿用本机的");
        return own;
    }
    if (*decoded != own) log->warn("采用同步目录中的密钥盐，替换本机的");
    return *decoded;
}

NewPassword make_new_password(VaultContext& vault, const std::string& password) {
    const Salt verifier_salt = random_salt();
    std::string verifier = hash_password(password, verifier_salt);
    const Salt salt = agreed_salt(vault, random_salt(), {verifier_salt.begin(), verifier_salt.end()});
    return {std::move(verifier), salt, derive_note_keys(password, salt)};
}

// The verifier, the salt and the notes re-encrypted for a change (or only
// fingerprinted anew) are stored in one transaction: a failure or a crash
// leaves everything as it was.
void store_new_password(VaultContext& vault, const NewPassword& fresh,
                        const std::optional<PreviousPassword>& previous,
                        std::optional<int64_t> restamp) {
    Rekeyed rekeyed;
    notes::with_db(vault.notes, [&](notes::Database& db) {
        notes::Transaction transaction(db);
        rekeyed = rekey_notes(db, previous ? previous->keys : std::nullopt, fresh.keys, restamp);
        if (!fresh.stored_already) {
            notes::kv_put(db, kVerifierKey, fresh.verifier);
            notes::kv_put(db, kSaltKey, encode_salt(fresh.salt));
        }
        transaction.commit();
        // Still under the db lock: no note can be sealed under the old key
        // once the new one is stored.
        *vault.key.lock() = fresh.keys;
    });
    if (!rekeyed.carried.empty()) forget_removed_text(vault);
    if (previous && !rekeyed.left.empty())
        logging::logger("vault")->warn("更换主密码：{} 张加密便签无法用旧密钥解开，保持原样: {}",
                                       rekeyed.left.size(), fmt::join(rekeyed.left, ", "));
    std::vector<std::string> stored_anew = std::move(rekeyed.carried);
    stored_anew.insert(stored_anew.end(), rekeyed.refingerprinted.begin(), rekeyed.refingerprinted.end());
    if (!stored_anew.empty()) vault.events.notes_rekeyed(stored_anew);
}

}  // namespace

VaultStatus vault_status(VaultContext& vault) {
    VaultStatus status;
    status.has_password = read_stored(vault).verifier.has_value();
    status.unlocked = vault.key.lock()->has_value();
    logging::best_effort("vault", "count the encrypted notes", [&] {
        auto db = vault.notes.db.lock();
        auto stmt = (*db)->prepare(kCountEncrypted);
        if (stmt->step()) status.encrypted_count = stmt->integer(0);
    });
    return status;
}

void set_password(VaultContext& vault, const std::optional<std::string>& old_password,
                  const std::string& new_password) {
    if (character_count(new_password) < 4) throw AppError::vault("主密码至少 4 位");
    const std::lock_guard serial(vault.password_ops);
    const StoredPassword stored = read_stored(vault);
    std::optional<PreviousPassword> previous;
    if (stored.verifier) {
        if (!old_password) throw AppError::vault("请输入旧主密码");
        require_match(vault, *stored.verifier, *old_password, "旧主密码不正确");
        previous = PreviousPassword{previous_keys(*old_password, stored.salt)};
        // A newer edit waiting in the folder is sealed anew with the rest;
        // the stamps stay, so nothing here becomes newer than what it holds.
        vault.events.catch_up();
    }
    store_new_password(vault, make_new_password(vault, new_password), previous, std::nullopt);
    vault.events.vault_changed(true);
}

void unlock(VaultContext& vault, const std::string& password) {
    const std::lock_guard serial(vault.password_ops);
    const StoredPassword stored = read_stored(vault);
    if (!stored.verifier) throw AppError::vault("尚未设置主密码");
    if (!stored.salt) throw AppError::vault("会话盐缺失，请重设主密码");
    require_match(vault, *stored.verifier, password, "主密码不正确");
    const auto salt = decode_salt(*stored.salt);
    if (!salt) throw AppError::vault("会话盐损坏");
    const Salt agreed = agreed_salt(vault, *salt, verifier_salt(*stored.verifier));
    if (agreed == *salt) {
        const NoteKeys keys = derive_note_keys(password, *salt);
        *vault.key.lock() = keys;
        // Notes stored before fingerprints were keyed get theirs now; their
        // stamps stay, so they win over nothing. A failure here must not
        // keep the user out.
        logging::best_effort("vault", "key the fingerprints of older encrypted notes", [&] {
            store_new_password(vault, {*stored.verifier, *salt, keys, true}, std::nullopt, std::nullopt);
        });
    } else {
        // Moving to the salt the other computers use: this computer's notes
        // are carried over to the keys they can open too.
        store_new_password(vault, {*stored.verifier, agreed, derive_note_keys(password, agreed)},
                           PreviousPassword{derive_note_keys(password, *salt)}, vault.notes.now());
    }
    vault.events.vault_changed(true);
}

void lock(VaultContext& vault) {
    vault.key.lock()->reset();  // the key wipes its bytes as it ends
    vault.events.vault_changed(false);
}

}  // namespace quillpad::vault
