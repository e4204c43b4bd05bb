#include "app/application.hpp"

#include <pthread.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <thread>

#include "app/app_context.hpp"
#include "app/hotkey.hpp"
#include "app/tool_windows.hpp"
#include "app/tray.hpp"
#include "config/config_commands.hpp"
#include "config/config_file.hpp"
#include "logging/best_effort.hpp"
#include "logging/escapes.hpp"
#include "logging/logging.hpp"
#include "notes/groups.hpp"
#include "notes/note_list.hpp"
#include "notes/note_store.hpp"
#include "notes/repository.hpp"
#include "platform/os/data_folder.hpp"
#include "platform/os/files.hpp"
#include "platform/os/private_files.hpp"
#include "remind/reminder_commands.hpp"
#include "remind/reminder_window.hpp"
#include "remind/scheduler.hpp"
#include "sync/sync_commands.hpp"
#include "windows/note_windows.hpp"
#include "windows/window_commands.hpp"
#include "windows/note_sleep.hpp"
#include "windows/rect_sweeper.hpp"

namespace quillpad::app {

namespace {

// How long a note rests before it sleeps: QUILLPAD_SLEEP_AFTER_SECONDS when it
// is a whole number (0 keeps every note awake), else a minute.
std::chrono::milliseconds idle_before_sleep() {
    const char* text = std::getenv("QUILLPAD_SLEEP_AFTER_SECONDS");
    if (!text || !*text) return windows::kDefaultIdleBeforeSleep;
    unsigned seconds = 0;
    const char* end = text + std::strlen(text);
    const auto [at, error] = std::from_chars(text, end, seconds);
    if (error != std::errc() || at != end) return windows::kDefaultIdleBeforeSleep;
    return std::chrono::seconds(seconds);
}

void register_app_commands(commands::CommandTable& table, platform::Shell& shell,
                           Application& app) {
    using commands::Json;
    table.add({"open_settings_cmd", {}, [&shell](const nlohmann::json&) -> Json {
                   open_settings_window(shell);
                   return nullptr;
               }});
    table.add({"quit_app_cmd", {}, [&app](const nlohmann::json&) -> Json {
                   app.quit(std::chrono::milliseconds(800));
                   return nullptr;
               }});
    table.add({"get_autostart_cmd", {}, [&shell](const nlohmann::json&) -> Json {
                   bool enabled = false;
                   logging::best_effort("app", "read autostart",
                                        [&] { enabled = shell.autostart_enabled(); });
                   return enabled;
               }});
}

// SQLite gives the -wal and -shm files the mode of the database file, so a
// private database file keeps all three private.
void make_database_private(const std::filesystem::path& file) {
    try {
        platform::make_private_file(file);
    } catch (const std::system_error&) {
        // The open that follows reports what is wrong with the file.
    }
    for (const char* suffix : {"-wal", "-shm"}) {
        auto beside = file;
        platform::tighten_if_present(beside += suffix);
    }
}

// Linux keeps 15 characters of a thread's name; longer names are cut
// rather than refused.
void set_thread_name(const std::string& name) {
    pthread_setname_np(pthread_self(), name.substr(0, 15).c_str());
}

// Workers run for the life of the process; a thread that cannot be started
// only means that worker is missing.
void spawn_named(const char* name, std::function<void()> body) {
    try {
        std::thread worker([name, body = std::move(body)] {
            set_thread_name(name);
            logging::log_what_escapes("app", name, body);
        });
        worker.detach();
    } catch (const std::system_error&) {
    }
}

}  // namespace

Application::Application(platform::Shell& shell, ApplicationOptions options)
    : shell_(shell), options_(std::move(options)) {
    if (!options_.data_dir) options_.data_dir = [] { return platform::resolve_data_folder(); };
}

Application::~Application() {
    flush_log();
    // Workers run until the process ends and keep using the context.
    if (workers_started_) (void)ctx_.release();
}

void Application::flush_log() {
    if (log_guard_) log_guard_->flush();
}

void Application::startup() {
    const auto dir = options_.data_dir();
    make_data_folder(dir);
    if (options_.init_logging)
        log_guard_ = std::make_unique<logging::LoggingGuard>(logging::init_logging(dir));
    logging::logger("app")->info("Tacklo Quillpad {} 启动，数据目录 {}", QUILLPAD_VERSION,
                                 platform::path_to_utf8(dir));
    open_state(dir);
    register_commands();
    if (ctx_->state->config.lock()->general.auto_start) {
        logging::best_effort("app", "set autostart", [&] { shell_.set_autostart(true); });
    }
    build_tray(shell_, tray_actions());
    restore_note_windows();
    ensure_welcome_note();
    if (options_.start_workers) start_workers();
    register_hotkey(*ctx_);
}

void Application::make_data_folder(const std::filesystem::path& dir) {
    try {
        platform::make_private_folder(dir);
    } catch (const std::system_error& e) {
        throw std::runtime_error("无法创建数据目录: " + e.code().message());
    }
    // Files written before they were private, or by an older build.
    for (const char* name : {config::kConfigFileName, config::kBackupFileName})
        platform::tighten_if_present(dir / name);
}

void Application::open_state(const std::filesystem::path& dir) {
    auto configuration = config::load_config(dir);
    std::unique_ptr<notes::Database> db;
    try {
        make_database_private(dir / "quillpad.db");
        db = notes::open_database(dir / "quillpad.db");
    } catch (const notes::DbError& e) {
        throw std::runtime_error(std::string("数据库错误: ") + e.what());
    }
    ctx_ = std::make_unique<AppContext>(
        shell_, std::make_unique<AppState>(std::move(db), std::move(configuration)),
        options_.data_dir);
    ctx_->windows.sleep = std::make_unique<windows::SleepTable>(idle_before_sleep());
    keep_pictures_in(dir / "cache" / "pictures");
}

// Without a private folder for them, notes still sleep but keep no pictures.
void Application::keep_pictures_in(const std::filesystem::path& folder) {
    logging::best_effort("app", "make the picture folder", [&] {
        platform::make_private_folder(folder);
        ctx_->windows.picture_folder = folder;
    });
}

void Application::register_commands() {
    auto& table = ctx_->commands;
    notes::register_note_commands(table, ctx_->notes);
    notes::register_group_commands(table, ctx_->notes);
    config::register_config_commands(table, ctx_->settings);
    windows::register_window_commands(table, ctx_->windows);
    remind::register_reminder_commands(table, ctx_->reminders);
    sync::register_sync_commands(table, ctx_->sync);
    register_app_commands(table, shell_, *this);
    vault::register_vault_commands(table, ctx_->vault);
    notes::register_list_commands(table, ctx_->notes);
    register_notes_list_command(table, shell_);
    templates::register_template_commands(table, ctx_->templates);
    AppContext* ctx = ctx_.get();
    shell_.set_command_handler([ctx](const std::string& name, const nlohmann::json& args) {
        return ctx->commands.dispatch(name, args);
    });
    shell_.set_window_event_handler([ctx](const platform::WindowEvent& event) {
        remind::on_window_event(ctx->reminders, event);
        windows::on_sleep_event(ctx->windows, event, std::chrono::steady_clock::now());
        return windows::on_window_event(ctx->windows, event);
    });
}

TrayActions Application::tray_actions() {
    AppContext* ctx = ctx_.get();
    return {
        .new_note = [ctx] { notes::create_note(ctx->notes, {}); },
        .show_all = [ctx] { windows::show_all_notes(ctx->windows); },
        .hide_all = [ctx] { windows::hide_all_notes(ctx->windows); },
        .open_notes_list = [this] { open_notes_list_window(shell_); },
        .open_settings = [this] { open_settings_window(shell_); },
        .quit = [this] { quit(kTrayQuitWatchdog); },
    };
}

void Application::restore_note_windows() {
    std::vector<notes::Note> live;
    logging::best_effort("app", "list the notes to restore",
                         [&] { live = notes::list_live_notes(**ctx_->state->db.lock()); });
    for (const auto& note : live) {
        try {
            windows::ensure_note_window_from_picture(ctx_->windows, note);
        } catch (const std::exception& e) {
            logging::logger("app")->warn("恢复便签窗口失败: {}", e.what());
        }
    }
}

void Application::ensure_welcome_note() {
    bool any_live = false;
    logging::best_effort("app", "look for live notes", [&] {
        any_live = !notes::list_live_notes(**ctx_->state->db.lock()).empty();
    });
    if (any_live) return;
    notes::CreateNoteOptions welcome;
    welcome.color = "amber";
    welcome.content = notes::kWelcomeText;
    welcome.todo = false;
    welcome.readonly = false;
    logging::best_effort("app", "create the welcome note",
                         [&] { notes::create_note(ctx_->notes, welcome); });
}

void Application::start_workers() {
    AppContext* ctx = ctx_.get();
    workers_started_ = true;
    spawn_named("note-rect-sweeper", [ctx] { windows::run_rect_sweeper(ctx->windows); });
    spawn_named("note-sleep", [ctx] { windows::run_sleep_sweeper(ctx->windows); });
    spawn_named("remind-scheduler", [ctx] { remind::run_scheduler(ctx->reminders); });
    spawn_named("sync-engine", [ctx] {
        auto wake = std::make_shared<base::WakeSignal>();
        *ctx->state->sync_signal.lock() = wake;
        sync::run_sync_worker(ctx->sync, *wake);
    });
}

void Application::quit(std::chrono::milliseconds watchdog) {
    // Everything the watchdog needs is made here: once armed it takes no lock
    // and waits for nothing but its timeout, so a shutdown stuck in a lock or
    // in the log writer cannot stop it.
    auto force_exit = options_.force_exit;
    const auto warning =
        log_guard_ ? log_guard_->direct_line("app", spdlog::level::warn) : logging::DirectLine{};
    auto message = fmt::format("退出未在 {}ms 内完成；强制结束进程", watchdog.count());
    try {
        std::thread([watchdog, force_exit, warning, message = std::move(message)] {
            set_thread_name("quill-quit-watchdog");
            std::this_thread::sleep_for(watchdog);
            warning.write(message);
            force_exit(0);
        }).detach();
    } catch (const std::system_error&) {
        logging::logger("app")->warn("看门狗线程创建失败，仅走优雅退出");
    }
    logging::best_effort("app", "unregister hotkeys", [&] { shell_.unregister_all_hotkeys(); });
    logging::best_effort("app", "hide the tray icon", [&] { shell_.set_tray_visible(false); });
    // Text typed within the page's store delay is still only in the page.
    shell_.store_pages(kPageStoreWait, [this] { shell_.exit_loop(0); });
}

void Application::quit_on_signal(int signal) {
    logging::logger("app")->info("收到信号 {}，正在退出", signal);
    quit(kTrayQuitWatchdog);
}

void Application::close_database() {
    if (!ctx_) return;
    // Held until the process ends: a worker that comes to the database now
    // waits instead of finding it gone.
    auto* held = new notes::NoteDb::Guard(ctx_->state->db.lock());
    logging::best_effort("app", "close the database", [&] { (*held)->reset(); });
}

void Application::start_or_end(const std::function<void()>& started) {
    try {
        startup();
        started();
    } catch (const std::exception& error) {
        std::fprintf(stderr, "Failed to setup app: %s\n", error.what());
        shell_.exit_loop(1);
    }
}

void Application::end_process(int code) {
    close_database();
    flush_log();
    std::fflush(nullptr);
    std::_Exit(code);
}

}  // namespace quillpad::app
