#include "windows/note_pictures.hpp"

#include <algorithm>
#include <fstream>
#include <system_error>

#include "crypto/crypto.hpp"
#include "notes/repository.hpp"
#include "platform/os/files.hpp"
#include "platform/os/private_files.hpp"
#include "windows/shell_requests.hpp"
#include "windows/window_context.hpp"

namespace quillpad::windows {
namespace {

// Ids come from other computers too: only plain ones name files.
bool plain_id(const std::string& id) {
    return !id.empty() && id.size() <= 64 && std::all_of(id.begin(), id.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_';
    });
}

std::filesystem::path key_path(WindowContext& ctx, const std::string& id) {
    auto path = picture_path(ctx, id);
    if (!path.empty()) path.replace_extension(".key");
    return path;
}

std::string sha256_hex(const std::string& text) {
    const auto digest = crypto::sha256(crypto::ByteView(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
    return notes::to_hex(digest.data(), digest.size());
}

std::string group_name(notes::Database& db, const std::optional<std::string>& group_id) {
    if (!group_id) return {};
    auto stmt = db.prepare("SELECT name FROM groups WHERE id=?1");
    stmt->bind(1, std::string_view(*group_id));
    return stmt->step() ? stmt->text(0) : std::string();
}

std::string read_small_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::string text(256, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    return text;
}

}  // namespace

std::filesystem::path picture_path(WindowContext& ctx, const std::string& id) {
    if (ctx.picture_folder.empty() || !plain_id(id)) return {};
    return ctx.picture_folder / (id + ".png");
}

std::string picture_fingerprint(WindowContext& ctx, const notes::Note& note) {
    auto shown = notes::to_json(note);
    // Where it stands and when it was last touched are not drawn.
    for (const char* unseen : {"x", "y", "ox", "oy", "ow", "oh", "updatedAt"}) shown.erase(unseen);
    std::string group;
    drop_failure("read the group of " + note.id, [&] { group = group_name(**ctx.notes.db.lock(), note.group_id); });
    return sha256_hex(shown.dump() + '\x01' + group);
}

void keep_picture_key(WindowContext& ctx, const std::string& id) {
    const auto path = key_path(ctx, id);
    if (path.empty()) return;
    drop_failure("keep the picture key of " + id, [&] {
        const auto note = notes::get_note(**ctx.notes.db.lock(), id);
        if (!note || note->deleted || note->encrypted) return drop_picture(ctx, id);
        platform::replace_file(path, picture_fingerprint(ctx, *note));
    });
}

std::string picture_to_start_from(WindowContext& ctx, const notes::Note& note) {
    const auto picture = picture_path(ctx, note.id);
    if (picture.empty() || note.encrypted || note.deleted) return {};
    std::error_code ec;
    if (!std::filesystem::is_regular_file(picture, ec)) return {};
    if (read_small_file(key_path(ctx, note.id)) != picture_fingerprint(ctx, note)) return {};
    return platform::path_to_utf8(picture);
}

void drop_picture(WindowContext& ctx, const std::string& id) {
    const auto picture = picture_path(ctx, id);
    if (picture.empty()) return;
    std::error_code ec;
    std::filesystem::remove(key_path(ctx, id), ec);  // first: a key never outlives its picture's truth
    std::filesystem::remove(picture, ec);
}

void drop_all_pictures(WindowContext& ctx) {
    if (ctx.picture_folder.empty()) return;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(ctx.picture_folder, ec)) {
        std::error_code ignored;
        if (entry.path().extension() == ".key") std::filesystem::remove(entry.path(), ignored);
    }
    for (const auto& entry : std::filesystem::directory_iterator(ctx.picture_folder, ec)) {
        std::error_code ignored;
        std::filesystem::remove(entry.path(), ignored);
    }
}

}  // namespace quillpad::windows
