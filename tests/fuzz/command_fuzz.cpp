// Must never crash, leak, hang or throw out of the command table on any
// call a page could send, nor leave the notes unreadable for the next call.
//
// Input: one call per line, "<command name> <JSON arguments>"; "@note" in the
// arguments stands for the id of the newest note, which the fuzzer could
// not guess. Each input runs on a freshly started application. Folders named
// in the sync and template settings are kept inside its data folder, so the
// files the commands write stay in the fuzzer's own temporary folder.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <sstream>

#include "app/app_context.hpp"
#include "app/application.hpp"
#include "fake_shell/fake_shell.hpp"
#include "fuzz_check.hpp"

using namespace quillpad;

namespace {

constexpr int kMaxCalls = 8;

std::filesystem::path fresh_data_dir() {
    static const auto dir = std::filesystem::temp_directory_path() /
                            ("quillpad-command-fuzz-" + std::to_string(getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

struct Session {
    Session() : dir(fresh_data_dir()), dir_outside(dir / "outside") {
        app::ApplicationOptions options;
        options.data_dir = [d = dir] { return d; };
        options.init_logging = false;
        options.start_workers = false;
        options.force_exit = [](int) {};
        app = std::make_unique<app::Application>(shell, options);
        app->startup();
        newest_id = list_notes().back()["id"].get<std::string>();
    }

    nlohmann::json list_notes() {
        const auto reply = shell.call("list_notes_cmd", nlohmann::json::object());
        fuzz::require(reply.ok && reply.value.is_array(), "the notes stay readable");
        return reply.value;
    }

    void call(const std::string& name, std::string args_text) {
        for (size_t at = args_text.find("@note"); at != std::string::npos; at = args_text.find("@note"))
            args_text.replace(at, 5, newest_id);
        auto args = nlohmann::json::parse(args_text, nullptr, false);
        if (args.is_discarded()) return;  // the bridge only carries JSON
        confine_folder(args, "sync");
        confine_folder(args, "templates");
        const auto reply = shell.call(name, args);
        if (!reply.ok) fuzz::require(!reply.error.empty(), "a refusal says why");
        remember_note(reply.value);
        list_notes();
    }

    // A settings folder, moved under the data folder's "outside" folder.
    void confine_folder(nlohmann::json& args, const char* section) {
        if (!args.is_object() || !args.contains(section) || !args[section].is_object()) return;
        const auto found = args[section].find("dir");
        if (found == args[section].end() || !found->is_string()) return;
        auto& folder = *found;
        const auto inside = dir_outside / std::filesystem::path(folder.get<std::string>()).relative_path();
        const auto normal = inside.lexically_normal();
        const bool escapes = normal.lexically_relative(dir_outside).string().starts_with("..");
        folder = (escapes ? dir_outside : normal).string();
    }

    void remember_note(const nlohmann::json& value) {
        if (value.is_object() && value.contains("id") && value["id"].is_string())
            newest_id = value["id"].get<std::string>();
    }

    std::filesystem::path dir;
    std::filesystem::path dir_outside;
    testing::FakeShell shell;
    std::unique_ptr<app::Application> app;
    std::string newest_id;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
    Session session;
    std::istringstream lines{std::string(fuzz::as_text(data, size))};
    std::string line;
    for (int calls = 0; calls < kMaxCalls && std::getline(lines, line); ++calls) {
        const auto space = line.find(' ');
        session.call(line.substr(0, space), space == std::string::npos ? "{}" : line.substr(space + 1));
    }
    return 0;
}
