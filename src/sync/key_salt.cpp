#include "sync/key_salt.hpp"

#include "logging/logging.hpp"
#include "sync/folder_files.hpp"
#include "sync/sync_engine.hpp"
#include "text/strict_json.hpp"

namespace quillpad::sync {

namespace {

const std::string kFileName = "keysalt.json";
constexpr int64_t kMaxFileBytes = 4096;
constexpr size_t kMaxSaltLength = 64;

std::optional<std::string> parse_salt(const std::string& bytes) {
    try {
        const auto doc = text::parse_json_rejecting_duplicates(bytes);
        const auto salt = doc.at("salt").get<std::string>();
        if (salt.empty() || salt.size() > kMaxSaltLength) return std::nullopt;
        return salt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

std::optional<std::string> agree_key_salt(const std::filesystem::path& root,
                                          const std::string& proposal) {
    const auto folder = open_folder(root);
    if (!folder) return std::nullopt;
    const nlohmann::json file = {{"salt", proposal}};
    // An existing file wins; a lost race reads the winner's.
    if (place_file(folder, kFileName, file.dump(), false)) return proposal;
    const auto bytes = read_small_file(folder, kFileName, kMaxFileBytes);
    auto salt = bytes ? parse_salt(*bytes) : std::nullopt;
    if (!salt)
        logging::logger("sync")->warn("同步目录中的 {} 不是本程序写的密钥盐文件，保持原样，沿用本机的密钥盐",
                                      kFileName);
    return salt;
}

std::optional<std::string> agree_key_salt(SyncContext& ctx, const std::string& proposal) {
    const auto root = configured_folder(ctx);
    return root ? agree_key_salt(*root, proposal) : std::nullopt;
}

}  // namespace quillpad::sync
