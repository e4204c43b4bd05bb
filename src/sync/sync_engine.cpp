#include "sync/sync_engine.hpp"

#include <charconv>
#include <thread>
#include <unordered_map>

#include "commands/app_error.hpp"
#include "logging/best_effort.hpp"
#include "notes/repository.hpp"
#include "notes/schema.hpp"
#include "text/unicode_space.hpp"
#include "vault/cipher_column.hpp"
#include "vault/note_keys.hpp"

namespace quillpad::sync {

namespace {

using notes::Database;
using notes::Note;

const std::string kPushedKey = "sync:pushed:";
const std::string kSeenKey = "sync:seen:";
const std::string kSelectWithPushed = "SELECT id, updated_at, kv.v FROM notes LEFT JOIN kv ON kv.k = '" + kPushedKey +
                                      "' || notes.id ORDER BY updated_at DESC";
const std::string kStoreCipher = "UPDATE notes SET cipher=?2 WHERE id=?1";
const std::string kSelectStamps = "SELECT id, updated_at FROM notes";
const std::string kOldTombstones = "SELECT id FROM notes WHERE deleted=1 AND updated_at < ?1";
const std::string kPurge = "DELETE FROM notes WHERE deleted=1 AND updated_at < ?1";
const std::string kForgetMarkers = "DELETE FROM kv WHERE k IN (?1, ?2)";
const std::string kForgetPushed = "DELETE FROM kv WHERE k=?1";

// Runs `body` on the database under its lock; database failures become
// the Db error.
template <class Body>
auto with_db(notes::NoteDb& db, Body&& body) {
    auto guard = db.lock();
    try {
        return body(**guard);
    } catch (const notes::DbError& e) {
        throw commands::AppError::db(e.what());
    }
}

// Runs `body` as one transaction: a note and its markers are stored together
// or not at all, with one sync to disk instead of one per statement.
template <class Body>
auto in_transaction(Database& db, Body&& body) {
    db.exec("BEGIN");
    try {
        auto result = body(db);
        db.exec("COMMIT");
        return result;
    } catch (...) {
        try {
            db.exec("ROLLBACK");
        } catch (const notes::DbError&) {
            // The statement that failed may have ended the transaction already.
        }
        throw;
    }
}

// A marker as stored; anything but a decimal 64-bit integer counts as 0.
int64_t parse_marker(const std::optional<std::string>& text) {
    if (!text) return 0;
    std::string_view digits = *text;
    // from_chars takes a leading '-' but not a '+'.
    if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
    if (digits.empty() || (digits.front() == '-' && digits.size() != text->size())) return 0;
    int64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) return 0;
    return value;
}

int64_t read_marker(Database& db, const std::string& prefix, const std::string& id) {
    return parse_marker(notes::kv_get(db, prefix + id));
}

void set_markers(Database& db, const std::string& id, int64_t at, bool seen) {
    notes::kv_set(db, kPushedKey + id, std::to_string(at));
    if (seen) notes::kv_set(db, kSeenKey + id, std::to_string(at));
}

std::filesystem::path configured_root(SyncContext& ctx) {
    auto root = configured_folder(ctx);
    if (!root) throw commands::AppError::sync("同步未配置");
    return *root;
}

void store_cipher(Database& db, const std::string& id,
                  const std::optional<std::vector<uint8_t>>& blob) {
    auto stmt = db.prepare(kStoreCipher);
    stmt->bind(1, std::string_view(id));
    if (blob) stmt->bind_blob(2, *blob);
    else stmt->bind_null(2);
    stmt->run();
}

std::optional<std::vector<uint8_t>> decoded_cipher(const SyncRecord& r) {
    return r.cipher ? decode_base64(*r.cipher) : std::nullopt;
}

// The notes whose last change is not in the folder yet, newest first, found
// with one query however many notes there are.
std::vector<Note> unpushed_notes(Database& db) {
    std::vector<std::string> ids;
    {
        auto stmt = db.prepare(kSelectWithPushed);
        while (stmt->step()) {
            const auto marker = stmt->kind(2) == notes::Statement::Kind::Text
                                    ? std::optional<std::string>(stmt->text(2))
                                    : std::nullopt;
            if (parse_marker(marker) < stmt->integer(1)) ids.push_back(stmt->text(0));
        }
    }
    std::vector<Note> out;
    for (const auto& id : ids)
        if (auto note = notes::get_note(db, id)) out.push_back(std::move(*note));
    return out;
}

// Another computer's record of this note already in the folder and at
// least as new: writing ours would hide it from everyone; the pull that
// follows applies it instead.
bool folder_has_newer(const SyncContext& ctx, const Note& note, const std::string& me) {
    const SyncRecord* there = ctx.reader.last_read(note.id);
    return there && there->device_id != me && there->note.updated_at >= note.updated_at;
}

void push_one(SyncContext& ctx, const std::filesystem::path& root, const Note& note,
              const std::string& me) {
    SyncRecord record{note, std::nullopt, me};
    record.note.locked = false;
    // The plain hash of an encrypted text would let anyone guess it; until
    // the vault keys it, none is sent.
    if (note.encrypted && !vault::is_keyed_fingerprint(note.content_hash)) record.note.content_hash.clear();
    if (note.encrypted) {
        const auto blob = with_db(ctx.db, [&](Database& db) { return vault::read_cipher(db, note.id); });
        if (blob) record.cipher = encode_base64(*blob);
    }
    write_record(root, record);
    with_db(ctx.db, [&](Database& db) { set_markers(db, note.id, note.updated_at, false); });
}

// What applying one record did, for the events sent after the lock is gone.
struct Applied {
    enum Kind { Nothing, Inserted, Replaced } kind = Nothing;
    Note before, after;
    bool conflict = false;
};

Note note_from(const SyncRecord& r) {
    Note n = r.note;
    n.locked = false;
    return n;
}

// A copy of `original` beside it, with its blob as it was (still bound to
// the original's id); kept on this computer only.
void make_conflict_copy(Database& db, const Note& original,
                        const std::optional<std::vector<uint8_t>>& blob,
                        const std::string& remote_device, int64_t now) {
    Note copy = original;
    copy.id = notes::new_note_id();
    copy.source = "conflict:" + remote_device + ":" + original.id;
    copy.created_at = copy.updated_at = now;
    copy.pinned = copy.collapsed = false;
    copy.edge.reset();
    copy.locked = false;
    notes::insert_note(db, copy);
    if (blob) vault::store_copied_cipher(db, copy.id, original.id, *blob);
    notes::kv_set(db, kPushedKey + copy.id, std::to_string(copy.updated_at));
}

void copy_local(Database& db, const Note& local, const std::string& remote_device, int64_t now) {
    const auto blob = local.encrypted ? vault::read_cipher(db, local.id) : std::nullopt;
    make_conflict_copy(db, local, blob, remote_device, now);
}

bool readable_here(Database& db, notes::ContentCipher& cipher, const Note& local) {
    if (!local.encrypted) return true;
    const auto blob = vault::read_cipher(db, local.id);
    return blob && cipher.opens(db, local.id, *blob) == true;
}

// Known not to open (the vault is unlocked and it fails): sealed under
// another computer's password.
bool closed_here(Database& db, notes::ContentCipher& cipher, const SyncRecord& r) {
    const auto blob = r.note.encrypted ? decoded_cipher(r) : std::nullopt;
    return blob && cipher.opens(db, r.note.id, *blob) == false;
}

// The newer version does not open here but the local one reads: each side
// keeps what it can read. The local text stays, stamped as the record so the
// record counts as taken; the remote version stays as an encrypted conflict
// copy, as it came.
void keep_readable_local(Database& db, const SyncRecord& r, const Note& local, int64_t now,
                         Applied& out) {
    make_conflict_copy(db, note_from(r), decoded_cipher(r), r.note.device, now);
    Note kept = local;
    kept.updated_at = r.note.updated_at;
    notes::save_note(db, kept);
    set_markers(db, kept.id, kept.updated_at, true);
    out = {Applied::Replaced, local, kept, true};
}

// Same text on both sides, only metadata changed there: the window stays
// where this computer put it.
void keep_local_placement(Note& n, const Note& local) {
    n.x = local.x, n.y = local.y, n.width = local.width, n.height = local.height;
    n.ox = local.ox, n.oy = local.oy, n.ow = local.ow, n.oh = local.oh;
    n.collapsed = local.collapsed;
    n.edge = local.edge;
}

// Text, ciphertext and the encrypted flag come from one side together. The
// remote side wins unless it is encrypted without ciphertext this computer
// could store, which would leave the note unreadable.
bool remote_text_usable(const SyncRecord& r) { return !r.note.encrypted || decoded_cipher(r); }

void apply_newer(Database& db, const SyncRecord& r, const Note& local, bool unsynced,
                 bool same_hash, int64_t now, Applied& out) {
    Note n = note_from(r);
    bool store_remote_cipher = n.encrypted && r.cipher;
    if (same_hash) {
        keep_local_placement(n, local);
        if (n.encrypted != local.encrypted && !remote_text_usable(r)) {
            n.content = local.content;
            n.encrypted = local.encrypted;
            store_remote_cipher = false;
        }
    } else if (unsynced) {
        copy_local(db, local, r.note.device, now);
        out.conflict = true;
    }
    notes::save_note(db, n);
    if (store_remote_cipher) store_cipher(db, n.id, decoded_cipher(r));
    else if (!n.encrypted && local.encrypted) store_cipher(db, n.id, std::nullopt);
    set_markers(db, n.id, n.updated_at, true);
    out = {Applied::Replaced, local, n, out.conflict};
}

void apply_deletion(Database& db, const SyncRecord& r, const Note& local, bool unsynced,
                    bool same_hash, int64_t now, Applied& out) {
    if (unsynced && !same_hash) {
        copy_local(db, local, r.note.device, now);
        out.conflict = true;
    }
    Note n = local;
    n.deleted = true;
    n.updated_at = r.note.updated_at;
    notes::save_note(db, n);
    set_markers(db, n.id, n.updated_at, true);
    out = {Applied::Replaced, local, n, out.conflict};
}

Applied apply_record(Database& db, notes::ContentCipher& cipher, const SyncRecord& r, int64_t now) {
    Applied out;
    const auto local = notes::get_note(db, r.note.id);
    if (!local) {
        if (r.note.deleted) return out;
        Note n = note_from(r);
        notes::insert_note(db, n);
        if (n.encrypted) {
            if (auto blob = decoded_cipher(r)) store_cipher(db, n.id, blob);
        }
        set_markers(db, n.id, n.updated_at, true);
        return {Applied::Inserted, {}, n, false};
    }
    if (r.note.updated_at <= local->updated_at) return out;
    const bool same_hash = !r.note.content_hash.empty() && r.note.content_hash == local->content_hash;
    const bool unsynced = read_marker(db, kSeenKey, local->id) < local->updated_at;
    if (r.note.deleted) apply_deletion(db, r, *local, unsynced, same_hash, now, out);
    else if (!same_hash && closed_here(db, cipher, r) && readable_here(db, cipher, *local))
        keep_readable_local(db, r, *local, now, out);
    else apply_newer(db, r, *local, unsynced, same_hash, now, out);
    return out;
}

// Every note's id and updated_at in one query: a record no newer than the
// local note is dropped without a read of its own. Local stamps only grow
// while a pull runs, so a record skipped here would be skipped later too.
std::unordered_map<std::string, int64_t> local_stamps(Database& db) {
    std::unordered_map<std::string, int64_t> out;
    auto stmt = db.prepare(kSelectStamps);
    while (stmt->step()) out.emplace(stmt->text(0), stmt->integer(1));
    return out;
}

bool known_not_newer(const std::unordered_map<std::string, int64_t>& stamps, const SyncRecord& r) {
    const auto found = stamps.find(r.note.id);
    return found == stamps.end() ? r.note.deleted : r.note.updated_at <= found->second;
}

void purge_tombstones(SyncContext& ctx) {
    logging::best_effort("sync", "purge old tombstones", [&] {
        with_db(ctx.db, [&](Database& db) {
            const int64_t cutoff = ctx.now() - kTombstoneLifeMs;
            notes::Transaction transaction(db);
            auto old = db.prepare(kOldTombstones);
            old->bind(1, cutoff);
            // The markers go with the note, or they would pile up for ever.
            while (old->step()) {
                const std::string id = old->text(0);
                auto forget = db.prepare(kForgetMarkers);
                forget->bind(1, std::string_view(kPushedKey + id)).bind(2, std::string_view(kSeenKey + id));
                forget->run();
            }
            auto purge = db.prepare(kPurge);
            purge->bind(1, cutoff);
            purge->run();
            transaction.commit();
        });
    });
}

}  // namespace

std::optional<std::filesystem::path> configured_folder(SyncContext& ctx) {
    const auto sync = ctx.config.lock()->sync;
    const std::string root(text::trim(sync.dir));
    if (!sync.enabled || root.empty()) return std::nullopt;
    // The user chose this folder, also when it is reached through a link:
    // it is resolved here, once, and nothing inside it is followed.
    std::error_code ec;
    auto resolved = std::filesystem::canonical(root, ec);
    return ec ? std::filesystem::path(root) : resolved;
}

std::string device_id(notes::NoteDb& db) {
    return with_db(db, [](Database& d) {
        if (auto stored = notes::kv_get(d, "device_id")) return *stored;
        const std::string id = notes::new_note_id() + notes::new_note_id();
        notes::kv_set(d, "device_id", id);
        return id;
    });
}

int push(SyncContext& ctx) {
    const auto root = configured_root(ctx);
    const std::string me = device_id(ctx.db);
    const auto pending = with_db(ctx.db, unpushed_notes);
    if (!pending.empty()) ctx.reader.read_all(root);  // what the folder holds now, for folder_has_newer
    int pushed = 0;
    for (const Note& note : pending) {
        if (!is_safe_id(note.id) || folder_has_newer(ctx, note, me)) continue;
        push_one(ctx, root, note, me);
        ++pushed;
    }
    return pushed;
}

PullResult pull(SyncContext& ctx) {
    const auto root = configured_root(ctx);
    const std::string me = device_id(ctx.db);
    PullResult result;
    std::vector<Note> arrived;
    const auto records = ctx.reader.read_all(root);
    const auto stamps = with_db(ctx.db, local_stamps);
    for (const SyncRecord* record : records) {
        const SyncRecord& r = *record;
        if (r.device_id == me || known_not_newer(stamps, r)) continue;
        const Applied done =
            with_db(ctx.db, [&](Database& db) {
                return in_transaction(db, [&](Database& d) { return apply_record(d, ctx.cipher, r, ctx.now()); });
            });
        if (done.kind == Applied::Nothing) continue;
        ++result.applied;
        result.conflicts += done.conflict ? 1 : 0;
        if (done.kind == Applied::Inserted) arrived.push_back(done.after);
        else ctx.events.note_replaced(done.before, done.after);
    }
    for (const Note& note : arrived) ctx.events.note_arrived(note);
    purge_tombstones(ctx);
    return result;
}

void push_again(SyncContext& ctx, const std::vector<std::string>& ids) {
    std::lock_guard turn(ctx.cycle);
    const auto root = configured_folder(ctx);
    if (!root) return;
    const std::string me = device_id(ctx.db);
    ctx.reader.read_all(*root);
    with_db(ctx.db, [&](Database& db) {
        notes::Transaction transaction(db);
        for (const auto& id : ids) {
            // Another computer's record wins anyway; a note never pushed
            // (a conflict copy) stays on this computer.
            const SyncRecord* there = ctx.reader.last_read(id);
            if (!there || there->device_id != me) continue;
            auto forget = db.prepare(kForgetPushed);
            forget->bind(1, std::string_view(kPushedKey + id));
            forget->run();
        }
        transaction.commit();
    });
}

void run_cycle(SyncContext& ctx) {
    std::lock_guard turn(ctx.cycle);
    logging::best_effort("sync", "push", [&] { push(ctx); });
    logging::best_effort("sync", "pull", [&] { pull(ctx); });
}

nlohmann::ordered_json sync_now(SyncContext& ctx) {
    std::lock_guard turn(ctx.cycle);
    int pushed = 0;
    try {
        pushed = push(ctx);
    } catch (const commands::AppError&) {
        // The pull below reports an unusable configuration.
    }
    const PullResult pulled = pull(ctx);
    ctx.events.status({{"pushed", pushed},
                       {"applied", pulled.applied},
                       {"conflicts", pulled.conflicts},
                       {"at", ctx.now()}});
    return nlohmann::ordered_json::array({pushed + pulled.applied, pulled.conflicts});
}

std::chrono::seconds clamp_interval(uint64_t seconds) {
    return std::chrono::seconds(std::clamp<uint64_t>(seconds, 1, 60));
}

void run_sync_worker(SyncContext& ctx, base::WakeSignal& wake,
                     const std::function<bool()>& keep_going) {
    while (keep_going()) {
        const auto settings = ctx.config.lock()->sync;
        if (!settings.enabled) {
            std::this_thread::sleep_for(std::chrono::seconds(1));
            continue;
        }
        wake.wait_for(clamp_interval(settings.interval_sec));
        run_cycle(ctx);
    }
}

}  // namespace quillpad::sync
