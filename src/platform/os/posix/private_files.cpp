#include "platform/os/private_files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include "base/handle.hpp"

namespace quillpad::platform {
namespace {

namespace fs = std::filesystem;

constexpr mode_t kOthersBits = 077;

[[noreturn]] void throw_errno(const std::string& what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// Keeps the owner's bits, drops everyone else's.
void tighten(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw_errno("stat " + path.string());
    if ((st.st_mode & kOthersBits) == 0) return;
    if (::chmod(path.c_str(), st.st_mode & 0700) != 0) throw_errno("chmod " + path.string());
}

void write_all(int fd, std::string_view bytes, const fs::path& path) {
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw_errno("write " + path.string());
        }
        done += static_cast<std::size_t>(n);
    }
}

void write_durably(const fs::path& temp, int fd, std::string_view bytes) {
    base::FileDescriptor file(fd);
    write_all(file.get(), bytes, temp);
    if (::fsync(file.get()) != 0) throw_errno("fsync " + temp.string());
    // close(2) can report a failed write-back; the save must fail with it.
    if (file.close() != 0) throw_errno("close " + temp.string());
}

// The rename is already done when this runs; a folder that cannot be
// flushed only weakens the guarantee after a power cut, so it is not an error.
void flush_folder(const fs::path& dir) noexcept {
    const base::FileDescriptor folder(::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder) ::fsync(folder.get());
}

}  // namespace

void make_private_folder(const fs::path& dir) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) throw std::system_error(ec, "create " + dir.string());
    tighten(dir);
}

void make_private_file(const fs::path& file) {
    const base::FileDescriptor fd(::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    if (!fd) throw_errno("open " + file.string());
    tighten(file);
}

void tighten_if_present(const fs::path& path) noexcept {
    try {
        std::error_code ec;
        if (fs::exists(path, ec)) tighten(path);
    } catch (const std::system_error&) {
    }
}

void rename_file(const fs::path& from, const fs::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) throw_errno("rename " + to.string());
}

void replace_file(const fs::path& target, std::string_view bytes, const RenameStep& rename) {
    std::string temp = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    // mkostemp creates the file 0600 with a name no other save can take.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) throw_errno("create " + temp);
    try {
        write_durably(temp, fd, bytes);
        rename(temp, target);
    } catch (...) {
        ::unlink(temp.c_str());
        throw;
    }
    flush_folder(target.parent_path());
}

}  // namespace quillpad::platform
