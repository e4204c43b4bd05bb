#pragma once
// The salt every computer sharing a sync folder derives its note key from,
// so that one master password opens the encrypted notes on all of them. It
// lives in <root>/keysalt.json as {"salt":"..."}; a salt alone gives no key.
#include <filesystem>
#include <optional>
#include <string>

namespace quillpad::sync {

struct SyncContext;

// The salt stored in the folder, first storing `proposal` when there is
// none (of two computers proposing at once, one wins for both). Nothing
// when the folder cannot be opened or its file is not one this program
// wrote; such a file is left as it is. Throws commands::AppError when the
// proposal cannot be written.
std::optional<std::string> agree_key_salt(const std::filesystem::path& root,
                                          const std::string& proposal);

// The same for the configured folder; nothing while sync is off.
std::optional<std::string> agree_key_salt(SyncContext& ctx, const std::string& proposal);

}  // namespace quillpad::sync
