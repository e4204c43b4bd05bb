#include "sync/sync_engine.hpp"

#include <thread>
#include <unordered_map>

#include "commands/app_error.hpp"
#include "crypto/crypto.hpp"
#include "logging/best_effort.hpp"
#include "logging/logging.hpp"
#include "notes/repository.hpp"
#include "notes/schema.hpp"
#include "platform/os/files.hpp"
#include "platform/os/folder.hpp"
#include "sync/versions.hpp"
#include "text/unicode_space.hpp"
#include "vault/cipher_column.hpp"
#include "vault/note_keys.hpp"

namespace quillpad::sync {

namespace {

using notes::Database;
using notes::Note;

const std::string kPushedKey = "sync:pushed:";
const std::string kSeenKey = "sync:seen:";
// Read by the notes table's stamp trigger (notes/schema.hpp).
const std::string kHeardKey = "sync:heard:";
const std::string kDeclinedKey = "sync:declined:";
const std::string kStoreCipher = "UPDATE notes SET cipher=?2 WHERE id=?1";
// When this computer took a deletion made elsewhere, by its own clock: the
// record's stamp may come from a clock far behind, and the tombstone here is
// kept 30 days from the later of the two, so a change made elsewhere before
// that computer saw the deletion still finds the deleted words here.
const std::string kTakenDeletionKey = "sync:deletion-taken:";
const std::string kTombstoneOlderThan =
    " FROM notes WHERE deleted=1 AND max(updated_at, coalesce((SELECT CAST(v AS INTEGER) FROM kv "
    "WHERE k = '" + kTakenDeletionKey + "' || notes.id), 0)) < ?1";
const std::string kOldTombstones = "SELECT id, updated_at" + kTombstoneOlderThan;
const std::string kPurge = "DELETE" + kTombstoneOlderThan;
const std::string kForgetMarkers = "DELETE FROM kv WHERE k IN (?1, ?2, ?3, ?4, ?5, ?6)";
const std::string kForgetKey = "DELETE FROM kv WHERE k=?1";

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

int64_t read_marker(Database& db, const std::string& prefix, const std::string& id) {
    return parse_marker(notes::kv_get(db, prefix + id));
}

void forget(Database& db, const std::string& key) {
    auto stmt = db.prepare(kForgetKey);
    stmt->bind(1, std::string_view(key));
    stmt->run();
}

void set_markers(Database& db, const std::string& id, int64_t at, bool seen) {
    notes::kv_set(db, kPushedKey + id, std::to_string(at));
    if (seen) notes::kv_set(db, kSeenKey + id, std::to_string(at));
}

// The configured folder, when it is there to be written: a folder that is
// missing (a share not mounted) is never made here, so that nothing is
// written where the other computers cannot see it.
std::filesystem::path usable_root(SyncContext& ctx) {
    auto root = configured_folder(ctx);
    if (!root) throw commands::AppError::sync("同步未配置");
    std::error_code ec;
    if (!std::filesystem::is_directory(*root, ec))
        throw commands::AppError::sync("同步目录不存在或不是文件夹: " + platform::path_to_utf8(*root));
    const auto notes = *root / "notes";
    const bool notes_there = std::filesystem::exists(notes, ec);
    if (!platform::may_add_entries(notes_there ? notes : *root))
        throw commands::AppError::sync("同步目录不可写: " + platform::path_to_utf8(*root));
    return *root;
}

// One note whose record failed: said once at WARN until it goes through.
template <class Result>
void count_failure(SyncContext& ctx, Result& result, const std::string& id, const commands::AppError& e) {
    ++result.failed;
    if (!result.first_error) result.first_error = e;
    if (ctx.failing.insert(id).second)
        logging::logger("sync")->warn("note {}: {}; retried each cycle", id, e.display());
}

void count_success(SyncContext& ctx, const std::string& id) {
    if (!ctx.failing.empty() && ctx.failing.erase(id) > 0) logging::logger("sync")->info("note {}: synced again", id);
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

// A record of a note purged here: enough for the others to delete it too.
SyncRecord purged_record(const std::string& id, int64_t at, const std::string& me) {
    SyncRecord r;
    r.note.id = id;
    r.note.deleted = true;
    r.note.created_at = r.note.updated_at = at;
    r.device_id = me;
    return r;
}

// What this computer holds newer than the folder: each local change not
// written yet, unless another computer's newer version is already there
// (the pull that follows takes it), and each note the folder holds in an
// older form (a copier put an old file back, or two writers raced), the
// notes purged here included. Newest first.
struct Outgoing {
    std::vector<std::pair<int64_t, std::string>> notes;   // stamp, id
    std::vector<std::pair<std::string, int64_t>> purged;  // id, stamp
};

Outgoing outgoing(const RecordReader& reader, const std::vector<const SyncRecord*>& records,
                  const std::unordered_map<std::string, LocalVersion>& here,
                  const std::unordered_map<std::string, int64_t>& purged) {
    Outgoing out;
    for (const auto& [id, local] : here) {
        if (local.pushed >= local.version.at) continue;
        const SyncRecord* there = reader.last_read(id);
        if (!there || !is_newer(version_of(there->note), local.version)) out.notes.emplace_back(local.version.at, id);
    }
    for (const SyncRecord* r : records) {
        const Version there = version_of(r->note);
        if (auto local = here.find(r->note.id); local != here.end()) {
            if (local->second.pushed < local->second.version.at) continue;  // already above
            if (is_newer(local->second.version, there)) out.notes.emplace_back(local->second.version.at, r->note.id);
        } else if (auto gone = purged.find(r->note.id); gone != purged.end()) {
            if (is_newer(purged_version(gone->second), there)) out.purged.emplace_back(r->note.id, gone->second);
        }
    }
    std::sort(out.notes.begin(), out.notes.end(), std::greater<>());
    return out;
}

// A conflict copy still holding the blob of the note it was copied from
// opens nowhere else (a blob is bound to its note's id), so it is sealed
// anew under its own id before it goes; that needs the vault open here, and
// until then the copy waits. False while it waits.
bool sealed_under_own_id(SyncContext& ctx, const Note& note) {
    auto bound_elsewhere = [&](Database& db) { return vault::binding_id(db, note.id) != note.id; };
    if (!note.encrypted || !with_db(ctx.db, bound_elsewhere)) return true;
    Note readable = ctx.cipher.for_page(note);
    if (readable.locked) return false;
    return with_db(ctx.db, [&](Database& db) {
        const auto now = notes::get_note(db, note.id);  // not changed since it was read
        if (!now || now->updated_at != note.updated_at || !bound_elsewhere(db)) return false;
        ctx.cipher.seal_content(db, readable);
        return true;
    });
}

// False when the note waits (see above).
bool push_one(SyncContext& ctx, const std::filesystem::path& root, const Note& note,
              const std::string& me) {
    if (!sealed_under_own_id(ctx, note)) return false;
    SyncRecord record{note, std::nullopt, me, std::nullopt};
    record.note.locked = false;
    // The plain hash of an encrypted text would let anyone guess it; until
    // the vault keys it, none is sent.
    if (note.encrypted && !vault::is_keyed_fingerprint(note.content_hash)) record.note.content_hash.clear();
    if (note.encrypted) {
        const auto blob = with_db(ctx.db, [&](Database& db) { return vault::read_cipher(db, note.id); });
        if (blob) record.cipher = encode_base64(*blob);
    }
    record.base = with_db(ctx.db, [&](Database& db) { return base_for(read_lineage(db, note.id), note); });
    write_record(root, record);
    with_db(ctx.db, [&](Database& db) {
        set_markers(db, note.id, note.updated_at, false);
        store_lineage(db, note.id, {{note.updated_at, note.content_hash}, record.base});
    });
    return true;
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

// The id of the copy of one version of a note: two computers that keep the
// same version make the same copy, which then travels as one note.
std::string copy_id_of(const Note& version) {
    const std::string key =
        "conflict copy\n" + version.id + '\n' + std::to_string(version.updated_at) + '\n' + version.content_hash;
    const auto digest = crypto::sha256({reinterpret_cast<const uint8_t*>(key.data()), key.size()});
    return notes::to_hex(digest.data(), 12);
}

// A copy of `original` beside it, with its blob as it was (still bound to
// the original's id until it is pushed). Like any note it goes to the
// folder, so every computer keeps the words, not only the one that made it.
// Nothing when this computer holds that copy already (made here or taken).
bool make_conflict_copy(Database& db, const Note& original,
                        const std::optional<std::vector<uint8_t>>& blob,
                        const std::string& remote_device, int64_t now) {
    Note copy = original;
    copy.id = copy_id_of(original);
    if (notes::get_note(db, copy.id)) return false;
    copy.source = "conflict:" + remote_device + ":" + original.id;
    copy.created_at = copy.updated_at = now;
    copy.pinned = copy.collapsed = copy.deleted = false;
    copy.edge.reset();
    copy.locked = false;
    notes::insert_note(db, copy);
    if (blob) vault::store_copied_cipher(db, copy.id, original.id, *blob);
    return true;
}

bool copy_local(Database& db, const Note& local, const std::string& remote_device, int64_t now) {
    const auto blob = local.encrypted ? vault::read_cipher(db, local.id) : std::nullopt;
    return make_conflict_copy(db, local, blob, remote_device, now);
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

// A newer version that does not open here, already kept as a conflict
// copy: it is declined once, not copied again at every pull.
std::string declined_version(const SyncRecord& r) {
    return std::to_string(r.note.updated_at) + ' ' + r.note.content_hash;
}

bool declined_before(Database& db, const SyncRecord& r) {
    return notes::kv_get(db, kDeclinedKey + r.note.id) == declined_version(r);
}

// A newer version of a note that was not taken: the next local change of
// the note is stamped past it, so that change is not mistaken for an older one.
void note_heard(Database& db, const SyncRecord& r) {
    if (read_marker(db, kHeardKey, r.note.id) < r.note.updated_at)
        notes::kv_set(db, kHeardKey + r.note.id, std::to_string(r.note.updated_at));
}

// The newer version does not open here but the local one reads: each side
// keeps what it can read. The local note stays as it is, at its own stamp,
// so it is not written over the other side's version; the remote version
// stays as an encrypted conflict copy, as it came, and is declined from now on.
// At the local note's own stamp it is no new edit: the other side sealed the
// version both hold anew under its own key (a password change there), so it
// is declined without a copy.
void keep_readable_local(Database& db, const SyncRecord& r, const Note& local, int64_t now,
                         Applied& out) {
    const bool resealed = r.note.updated_at == local.updated_at;
    const bool copied = !resealed && make_conflict_copy(db, note_from(r), decoded_cipher(r), r.note.device, now);
    notes::kv_set(db, kDeclinedKey + r.note.id, declined_version(r));
    note_heard(db, r);
    if (copied) out = {Applied::Replaced, local, local, true};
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

// Both markers and the lineage name the version just taken, with the text
// stored here: a deletion may keep this computer's own, and the next record
// must not claim to be based on a text this computer never held.
void mark_taken(Database& db, const SyncRecord& r, const Note& stored) {
    set_markers(db, r.note.id, r.note.updated_at, true);
    store_lineage(db, r.note.id, {{r.note.updated_at, stored.content_hash}, r.base});
}

std::optional<std::string> plain_text(Database& db, notes::ContentCipher& cipher, const Note& note,
                                      const std::optional<std::vector<uint8_t>>& blob) {
    if (!note.encrypted) return note.content;
    return blob ? cipher.text_in(db, note.id, *blob) : std::nullopt;
}

// The local text is kept as a copy only when it may hold words the arriving
// version lacks: it changed here since this computer last took a version,
// the arriving version was not made from it, and (both in plain text) does
// not contain it. A deletion, made here or taken, that a concurrent change
// elsewhere (stamped later) undoes holds the deleted words nowhere else once
// the deleting computer has purged it, so it counts as changed here.
// Texts are compared as the vault opens them; one that does not open here
// could hold anything.
bool keeps_a_copy(Database& db, notes::ContentCipher& cipher, const SyncRecord& r, const Note& local,
                  bool same_hash) {
    if (same_hash || (local.deleted && r.note.deleted) || based_on(r, local)) return false;
    if (!local.deleted && read_marker(db, kSeenKey, local.id) >= local.updated_at) return false;
    const auto local_text =
        plain_text(db, cipher, local, local.encrypted ? vault::read_cipher(db, local.id) : std::nullopt);
    const auto remote_text = plain_text(db, cipher, r.note, decoded_cipher(r));
    return !local_text || !remote_text || remote_text->find(*local_text) == std::string::npos;
}

void apply_newer(Database& db, const SyncRecord& r, const Note& local, bool keep_copy,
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
    } else if (keep_copy) {
        out.conflict = copy_local(db, local, r.note.device, now);
    }
    notes::save_note(db, n);
    if (store_remote_cipher) store_cipher(db, n.id, decoded_cipher(r));
    else if (!n.encrypted && local.encrypted) store_cipher(db, n.id, std::nullopt);
    mark_taken(db, r, n);
    if (local.deleted) forget(db, kTakenDeletionKey + n.id);
    out = {Applied::Replaced, local, n, out.conflict};
}

void apply_deletion(Database& db, const SyncRecord& r, const Note& local, bool keep_copy,
                    int64_t now, Applied& out) {
    if (keep_copy) out.conflict = copy_local(db, local, r.note.device, now);
    Note n = local;
    n.deleted = true;
    n.updated_at = r.note.updated_at;
    // The text deleted there is what a restore here brings back: it is the
    // newest text anyone had, where this computer's may be older. A record
    // of a purged note carries none. Over a deletion made here (or taken
    // before) of a text it does not hold, the text deleted here stays: it
    // is the only place left for those words, and a later restore elsewhere
    // turns it into a copy (keeps_a_copy).
    const bool holds_local = !local.deleted || r.note.content.find(local.content) != std::string::npos;
    if (!n.encrypted && !r.note.encrypted && !r.note.content_hash.empty() && holds_local) {
        n.content = r.note.content;
        n.content_hash = r.note.content_hash;
        n.todo = r.note.todo;
    }
    notes::save_note(db, n);
    mark_taken(db, r, n);
    notes::kv_set(db, kTakenDeletionKey + n.id, std::to_string(now));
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
        mark_taken(db, r, n);
        return {Applied::Inserted, {}, n, false};
    }
    if (!is_newer(version_of(r.note), version_of(*local))) return out;
    const bool same_hash = !r.note.content_hash.empty() && r.note.content_hash == local->content_hash;
    const bool keep_copy = keeps_a_copy(db, cipher, r, *local, same_hash);
    if (r.note.deleted) apply_deletion(db, r, *local, keep_copy, now, out);
    else if (!same_hash && closed_here(db, cipher, r) && readable_here(db, cipher, *local)) {
        if (!declined_before(db, r)) keep_readable_local(db, r, *local, now, out);
    }
    else apply_newer(db, r, *local, keep_copy, same_hash, now, out);
    return out;
}

// A record to take: newer than the note here, or of a note this computer
// never had (or purged at an older stamp) and not a deletion. Decided from
// the versions alone, without a read of the note.
bool worth_taking(const SyncRecord& r, const std::unordered_map<std::string, LocalVersion>& here,
                  const std::unordered_map<std::string, int64_t>& purged) {
    if (auto local = here.find(r.note.id); local != here.end())
        return is_newer(version_of(r.note), local->second.version);
    if (r.note.deleted) return false;
    const auto gone = purged.find(r.note.id);
    return gone == purged.end() || is_newer(version_of(r.note), purged_version(gone->second));
}

void purge_tombstones(SyncContext& ctx) {
    logging::best_effort("sync", "purge old tombstones", [&] {
        with_db(ctx.db, [&](Database& db) {
            const int64_t cutoff = ctx.now() - kTombstoneLifeMs;
            notes::Transaction transaction(db);
            auto old = db.prepare(kOldTombstones);
            old->bind(1, cutoff);
            // The markers go with the note, or they would pile up for ever;
            // its id and stamp stay, so an older record never brings it back.
            while (old->step()) {
                const std::string id = old->text(0);
                remember_purged(db, id, old->integer(1));
                auto forget = db.prepare(kForgetMarkers);
                forget->bind(1, std::string_view(kPushedKey + id)).bind(2, std::string_view(kSeenKey + id));
                forget->bind(3, std::string_view(kHeardKey + id)).bind(4, std::string_view(kLineageKey + id));
                forget->bind(5, std::string_view(kDeclinedKey + id)).bind(6, std::string_view(kTakenDeletionKey + id));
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
    std::filesystem::path chosen;
    try {
        chosen = platform::path_from_utf8(root);
    } catch (const std::system_error&) {
        return std::nullopt;  // not a name any folder can have
    }
    std::error_code ec;
    auto resolved = std::filesystem::canonical(chosen, ec);
    return ec ? chosen : resolved;
}

std::string device_id(notes::NoteDb& db) {
    return with_db(db, [](Database& d) {
        if (auto stored = notes::kv_get(d, "device_id")) return *stored;
        const std::string id = notes::new_note_id() + notes::new_note_id();
        notes::kv_set(d, "device_id", id);
        return id;
    });
}

PushResult push(SyncContext& ctx) {
    const auto root = usable_root(ctx);
    const std::string me = device_id(ctx.db);
    const auto records = ctx.reader.read_all(root);
    const auto [here, purged] = with_db(ctx.db, [](Database& db) {
        return std::pair(local_versions(db), purged_notes(db));
    });
    const Outgoing due = outgoing(ctx.reader, records, here, purged);
    PushResult result;
    auto each = [&](const std::string& id, auto&& write) {
        try {
            if (write()) ++result.pushed;
            count_success(ctx, id);
        } catch (const commands::AppError& e) {
            count_failure(ctx, result, id, e);
        }
    };
    // Plain names, not structured bindings: the lambdas capture them.
    for (const auto& stamped : due.notes) {
        const std::string& id = stamped.second;
        if (!is_safe_id(id)) continue;
        each(id, [&] {
            const auto note = with_db(ctx.db, [&](Database& db) { return notes::get_note(db, id); });
            return note && push_one(ctx, root, *note, me);
        });
    }
    for (const auto& gone : due.purged)
        each(gone.first, [&] {
            write_record(root, purged_record(gone.first, gone.second, me));
            return true;
        });
    return result;
}

PullResult pull(SyncContext& ctx) {
    const auto root = usable_root(ctx);
    const std::string me = device_id(ctx.db);
    PullResult result;
    std::vector<Note> arrived;
    const auto records = ctx.reader.read_all(root);
    const auto [here, purged] = with_db(ctx.db, [](Database& db) {
        return std::pair(local_versions(db), purged_notes(db));
    });
    for (const SyncRecord* summary : records) {
        if (summary->device_id == me || !worth_taking(*summary, here, purged)) continue;
        // Read again whole: the reader keeps no text. The file may have
        // changed since it was listed, so the newer one is judged again.
        const auto whole = ctx.reader.read_whole(summary);
        if (!whole || whole->device_id == me || !worth_taking(*whole, here, purged)) continue;
        const SyncRecord& r = *whole;
        Applied done;
        try {
            done = with_db(ctx.db, [&](Database& db) {
                return in_transaction(db, [&](Database& d) { return apply_record(d, ctx.cipher, r, ctx.now()); });
            });
            count_success(ctx, r.note.id);
        } catch (const commands::AppError& e) {
            count_failure(ctx, result, r.note.id, e);
            logging::best_effort("sync", "remember a version not taken",
                                 [&] { with_db(ctx.db, [&](Database& db) { note_heard(db, r); }); });
            continue;
        }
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
            // Another computer's record wins anyway; a note not pushed yet
            // goes with its next push.
            const SyncRecord* there = ctx.reader.last_read(id);
            if (!there || there->device_id != me) continue;
            forget(db, kPushedKey + id);
        }
        transaction.commit();
    });
}

namespace {

// One record that failed stands for the cycle's failure, with how many did.
commands::AppError summed_up(int failed, const commands::AppError& first, const char* what) {
    if (failed == 1) return first;
    return {first.kind(), std::to_string(failed) + " 条便签" + what + ": " + first.message()};
}

struct CycleResult {
    PushResult pushed;
    PullResult pulled;
    std::optional<commands::AppError> error;  // the first, whole or summed up
};

CycleStamp stamp_now(SyncContext& ctx) {
    CycleStamp stamp;
    if (auto root = configured_folder(ctx)) {
        stamp.folder = folder_version(*root);
        stamp.root = std::move(*root);
    }
    with_db(ctx.db, [&](Database& db) {
        stamp.changes = sqlite3_total_changes64(db.handle());
        auto version = db.prepare("PRAGMA data_version");
        if (version->step()) stamp.data_version = version->integer(0);
    });
    return stamp;
}

// A folder changed less than two seconds ago (or, by this computer's clock,
// in the future) may change again within the same tick of its stamp, which
// would then not show the change.
bool settled(const CycleStamp& stamp) {
    if (!stamp.folder) return false;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const int64_t now_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(now).count();
    return now_ns - stamp.folder->mtime_ns >= 2'000'000'000;
}

// Push, then pull, each even when the other failed; the outcome is kept.
// Skipped when nothing changed on either side since a cycle that went
// through, but for a listing every kListingPeriod; every kFullReadPeriod the
// reader starts afresh.
CycleResult cycle(SyncContext& ctx) {
    CycleResult out;
    const auto steady_now = std::chrono::steady_clock::now();
    if (steady_now - ctx.full_read_at >= kFullReadPeriod) {
        ctx.reader = RecordReader{};
        ctx.full_read_at = steady_now;
        ctx.listed_at = {};
    }
    if (steady_now - ctx.listed_at >= kListingPeriod) {
        ctx.quiet.reset();
        ctx.listed_at = steady_now;
    }
    std::optional<CycleStamp> stamp;
    logging::best_effort("sync", "read the cycle stamp", [&] { stamp = stamp_now(ctx); });
    if (stamp && ctx.quiet == stamp) {
        ctx.set_outcome(std::nullopt);
        return out;
    }
    auto keep_first = [&](const commands::AppError& e) {
        if (!out.error) out.error = e;
    };
    try {
        out.pushed = push(ctx);
        if (out.pushed.first_error) keep_first(summed_up(out.pushed.failed, *out.pushed.first_error, "未能写入同步目录"));
    } catch (const commands::AppError& e) {
        keep_first(e);
    }
    try {
        out.pulled = pull(ctx);
        if (out.pulled.first_error) keep_first(summed_up(out.pulled.failed, *out.pulled.first_error, "未能从同步目录取回"));
    } catch (const commands::AppError& e) {
        keep_first(e);
    }
    ctx.set_outcome(out.error ? std::optional<std::string>(out.error->display()) : std::nullopt);
    if (!out.error && stamp && settled(*stamp)) ctx.quiet = stamp;
    else ctx.quiet.reset();
    return out;
}

}  // namespace

SyncContext::Outcome SyncContext::outcome() const {
    std::lock_guard hold(outcome_lock_);
    return outcome_;
}

void SyncContext::set_outcome(std::optional<std::string> error) {
    const int64_t at = now();
    std::lock_guard hold(outcome_lock_);
    outcome_ = {std::move(error), at};
}

void run_cycle(SyncContext& ctx) {
    std::lock_guard turn(ctx.cycle);
    const auto done = cycle(ctx);
    if (done.error) logging::logger("sync")->debug("cycle: {}", done.error->display());
}

nlohmann::ordered_json sync_now(SyncContext& ctx) {
    std::lock_guard turn(ctx.cycle);
    const auto done = cycle(ctx);
    if (done.error) throw *done.error;
    ctx.events.status({{"pushed", done.pushed.pushed},
                       {"applied", done.pulled.applied},
                       {"conflicts", done.pulled.conflicts},
                       {"at", ctx.now()}});
    return nlohmann::ordered_json::array({done.pushed.pushed + done.pulled.applied, done.pulled.conflicts});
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

