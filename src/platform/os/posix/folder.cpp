#include "platform/os/folder.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/handle.hpp"

namespace quillpad::platform {
namespace {

using Directory = base::Handle<DIR, closedir>;

std::error_code last_error() { return {errno, std::generic_category()}; }
EntryOutcome failed(int error) { return {EntryResult::Failed, {error, std::generic_category()}}; }

EntryVersion version_of(const struct stat& st) {
    return {int64_t(st.st_size), int64_t(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec,
            uint64_t(st.st_ino)};
}

std::optional<EntryVersion> regular_at(int folder, const char* name) {
    struct stat st {};
    if (::fstatat(folder, name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return version_of(st);
}

bool write_fully(int fd, std::string_view bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        done += size_t(n);
    }
    return true;
}

}  // namespace

struct Folder::State {
    base::FileDescriptor fd;
};

Folder::Folder(std::unique_ptr<State> state, std::error_code error)
    : state_(std::move(state)), open_error_(error) {}
Folder::Folder(Folder&&) noexcept = default;
Folder& Folder::operator=(Folder&&) noexcept = default;
Folder::~Folder() = default;
Folder::operator bool() const { return state_ && state_->fd; }

Folder Folder::open(const std::filesystem::path& dir, SymbolicLinks links) {
    const int no_follow = links == SymbolicLinks::Refuse ? O_NOFOLLOW : 0;
    base::FileDescriptor fd(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | no_follow));
    if (!fd) return Folder(nullptr, last_error());
    return Folder(std::make_unique<State>(State{std::move(fd)}), {});
}

std::vector<FolderEntry> Folder::list(std::error_code& error) const {
    std::vector<FolderEntry> out;
    error.clear();
    // The stream gets its own descriptor: closing it must not close the folder's.
    const int fd = ::fcntl(state_->fd.get(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        error = last_error();
        return out;
    }
    Directory stream(::fdopendir(fd));
    if (!stream) {
        error = last_error();
        ::close(fd);
        return out;
    }
    errno = 0;
    while (const dirent* entry = ::readdir(stream.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") out.push_back({name, regular_at(state_->fd.get(), entry->d_name)});
        errno = 0;
    }
    if (errno != 0) error = last_error();
    return out;
}

std::optional<EntryVersion> Folder::regular_file(const std::string& name) const {
    if (!is_entry_name(name)) return std::nullopt;
    return regular_at(state_->fd.get(), name.c_str());
}

BoundedRead Folder::read(const std::string& name, uint64_t max_bytes, SymbolicLinks links) const {
    if (!is_entry_name(name))
        return {BoundedReadResult::Failed, {}, 0, std::make_error_code(std::errc::invalid_argument)};
    return read_bounded_file(state_->fd.get(), name, max_bytes, links);
}

EntryOutcome Folder::create(const std::string& name, std::string_view bytes) const {
    if (!is_entry_name(name)) return failed(EINVAL);
    base::FileDescriptor file(::openat(state_->fd.get(), name.c_str(),
                                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (!file) return errno == EEXIST ? EntryOutcome{EntryResult::NameTaken, last_error()} : failed(errno);
    if (!write_fully(file.get(), bytes)) {
        const int write_errno = errno;
        ::unlinkat(state_->fd.get(), name.c_str(), 0);  // a full disk must not fill up with halves
        return failed(write_errno);
    }
    return {EntryResult::Done, {}};
}

EntryOutcome Folder::move(const std::string& from, const std::string& to, Replace replace) const {
    if (!is_entry_name(from) || !is_entry_name(to)) return failed(EINVAL);
    const int fd = state_->fd.get();
    if (replace == Replace::Existing) {
        if (::renameat(fd, from.c_str(), fd, to.c_str()) != 0) return failed(errno);
        return {EntryResult::Done, {}};
    }
    // Fails on an existing name, so of two computers racing one wins.
    if (::renameat2(fd, from.c_str(), fd, to.c_str(), RENAME_NOREPLACE) == 0) return {EntryResult::Done, {}};
    if (errno == EEXIST) return {EntryResult::NameTaken, last_error()};
    if (errno == EINVAL || errno == ENOSYS) return {EntryResult::Unsupported, last_error()};
    return failed(errno);
}

std::error_code Folder::remove(const std::string& name) const {
    if (!is_entry_name(name)) return std::make_error_code(std::errc::invalid_argument);
    return ::unlinkat(state_->fd.get(), name.c_str(), 0) == 0 ? std::error_code{} : last_error();
}

std::optional<EntryVersion> folder_version(const std::filesystem::path& dir) {
    struct stat st {};
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return std::nullopt;
    return version_of(st);
}

bool may_add_entries(const std::filesystem::path& dir) { return ::access(dir.c_str(), W_OK | X_OK) == 0; }

}  // namespace quillpad::platform
