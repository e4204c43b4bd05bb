/*
 * Keeps one process-wide set of named loggers that share a single front sink, so loggers created
 * before init_logging start writing once it attaches the file writer. From then on a line passes
 * from its logger through the front sink into the bounded queue, and the writer thread puts it
 * into the daily file. When the guard ends, the writer is detached and drained; the loggers stay
 * usable, but their lines go nowhere.
 */
#include "logging/logging.hpp"

#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

#include <spdlog/sinks/dist_sink.h>
#include <spdlog/spdlog.h>

#include "logging/best_effort.hpp"
#include "logging/bounded_async_sink.hpp"
#include "logging/daily_file_sink.hpp"
#include "logging/level_filter.hpp"
#include "platform/os/private_files.hpp"

namespace quillpad::logging {
namespace {

constexpr std::string_view kTargetRoot = "quillpad_lib";

// Every logger writes into `front`, which forwards to the writer attached by
// init_logging, or to nothing before that.
class LoggerHub {
public:
    std::shared_ptr<spdlog::logger> get(const std::string& name) {
        std::lock_guard lock(mutex_);
        // A new name yields a null slot. If creating the logger throws, the slot stays null and
        // the next call tries again.
        auto& slot = loggers_[name];
        if (!slot) {
            slot = std::make_shared<spdlog::logger>(name, front_);
            slot->set_level(filter_.level_for(name));
        }
        return slot;
    }

    // Holding the lock across both steps means a logger created meanwhile is either in the map and
    // gets its level reset here, or is created afterwards with the new filter.
    void attach(const std::shared_ptr<BoundedAsyncSink>& sink, LevelFilter filter) {
        std::lock_guard lock(mutex_);
        filter_ = std::move(filter);
        for (auto& [name, logger] : loggers_) logger->set_level(filter_.level_for(name));
        front_->set_sinks({sink});
    }

    // Needs no hub lock: front_ is never reassigned, and the dist sink guards its list with its
    // own mutex.
    void detach(const std::shared_ptr<BoundedAsyncSink>& sink) { front_->remove_sink(sink); }

private:
    std::mutex mutex_;
    std::shared_ptr<spdlog::sinks::dist_sink_mt> front_ = std::make_shared<spdlog::sinks::dist_sink_mt>();
    std::map<std::string, std::shared_ptr<spdlog::logger>, std::less<>> loggers_;
    LevelFilter filter_ = LevelFilter::from_environment();
};

LoggerHub& hub() {
    // Never destroyed: threads may still log while static objects are torn down.
    static auto* instance = new LoggerHub;
    return *instance;
}

}  // namespace

std::shared_ptr<spdlog::logger> logger(std::string_view module) {
    return hub().get(std::string(kTargetRoot) + "::" + std::string(module));
}

LoggingGuard::LoggingGuard(std::shared_ptr<BoundedAsyncSink> sink, std::filesystem::path logs_dir)
    : sink_(std::move(sink)), logs_dir_(std::move(logs_dir)) {}

LoggingGuard::~LoggingGuard() {
    if (!sink_) return;  // moved from
    // Detaching comes first so that loggers add no more lines while flush waits for the queue to
    // empty.
    hub().detach(sink_);
    sink_->flush();
}

void LoggingGuard::flush() {
    if (sink_) sink_->flush();
}

DirectLine LoggingGuard::direct_line(std::string_view module, spdlog::level::level_enum level) const {
    const auto log = logger(module);
    // The level is checked once, here, since DirectLine::write does no filtering; later level
    // changes don't affect a line already handed out.
    if (!sink_ || !log->should_log(level)) return {};
    return DirectLine(logs_dir_, log->name(), level);
}

LoggingGuard init_logging(const std::filesystem::path& data_dir) {
    const auto logs_dir = data_dir / "logs";
    try {
        platform::make_private_folder(logs_dir);
    } catch (const std::system_error&) {
        // Opening the file below reports the failure.
    }
    std::shared_ptr<UtcDailyFileSink> file;
    try {
        file = std::make_shared<UtcDailyFileSink>(logs_dir);
    } catch (const std::exception&) {
        throw std::runtime_error("initializing rolling file appender failed");
    }
    auto writer = std::make_shared<BoundedAsyncSink>(file, kQueueCapacity);
    hub().attach(writer, LevelFilter::from_environment());
    // The default logger bears the bare root name, so a "quillpad_lib=debug" directive covers it
    // as well as the modules.
    spdlog::set_default_logger(hub().get(std::string(kTargetRoot)));
    return LoggingGuard(writer, logs_dir);
}

}  // namespace quillpad::logging

namespace quillpad::logging {

void ignored_failure(std::string_view module, std::string_view what, std::string_view why,
                     spdlog::level::level_enum level) {
    // best_effort calls this from its catch blocks and is noexcept, so an exception leaving here
    // would end the process.
    try {
        logger(module)->log(level, "{} failed: {}", what, why);
    } catch (...) {
        // The logger itself failed; nothing is left to tell.
    }
}

}  // namespace quillpad::logging
