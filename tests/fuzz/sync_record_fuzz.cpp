// Must never crash, leak or write outside its temporary folder on any record
// file, nor accept a record that does not read back the same in both forms.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "fuzz_check.hpp"
#include "sync/record_files.hpp"
#include "sync/sync_record.hpp"

using namespace quillpad;

namespace {

std::filesystem::path sync_root() {
    static const auto root = std::filesystem::temp_directory_path() /
                             ("quillpad-sync-fuzz-" + std::to_string(getpid()));
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "notes");
    return root;
}

// The same values as one JSON array in member order.
std::string array_form(const sync::SyncRecord& record) {
    const auto object = nlohmann::ordered_json::parse(sync::serialize_record(record));
    auto values = nlohmann::ordered_json::array();
    for (const auto& item : object.items()) values.push_back(item.value());
    return values.dump();
}

void check_accepted(const sync::SyncRecord& record) {
    fuzz::require(sync::is_safe_id(record.note.id), "the id can name a file");
    const auto written = sync::serialize_record(record);
    fuzz::require(sync::parse_record(written) == record, "written record reads back the same");
    fuzz::require(sync::parse_record(array_form(record)) == record, "array form reads the same");
    if (record.cipher) {
        if (const auto blob = sync::decode_base64(*record.cipher))
            fuzz::require(sync::encode_base64(*blob) == *record.cipher, "ciphertext base64 is canonical");
    }
}

// The bytes as a file in the folder: read exactly when the text parses.
void check_file_read(std::string_view bytes, const std::optional<sync::SyncRecord>& parsed) {
    const auto root = sync_root();
    std::ofstream(root / "notes" / "n.json", std::ios::binary).write(bytes.data(), bytes.size());
    const auto records = sync::read_all_records(root);
    fuzz::require(records.size() == (parsed ? 1u : 0u), "a file is read when its text parses");
    if (parsed) fuzz::require(records.front() == *parsed, "the file gives the parsed record");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    const auto text = fuzz::as_text(data, size);
    const auto parsed = sync::parse_record(text);
    if (parsed) check_accepted(*parsed);
    check_file_read(text, parsed);
    return 0;
}
