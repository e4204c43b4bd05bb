// Every C handle has one owner that frees it exactly once.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "base/handle.hpp"

using quillpad::base::FileDescriptor;

namespace {

std::vector<int*> freed;
void record_free(int* p) { freed.push_back(p); }
using Recorded = quillpad::base::Handle<int, record_free>;

// A pipe whose read end sees end-of-file once the write end is closed.
struct Pipe {
    FileDescriptor read_end, write_end;
    Pipe() {
        int fds[2];
        // Non-blocking, so a writer still open fails the check instead of hanging it.
        EXPECT_EQ(::pipe2(fds, O_NONBLOCK), 0);
        read_end = FileDescriptor(fds[0]);
        write_end = FileDescriptor(fds[1]);
    }
    bool writer_closed() const {
        char byte;
        return ::read(read_end.get(), &byte, 1) == 0;
    }
};

}  // namespace

TEST(Handle, FreesItsPointerOnceAndNeverNull) {
    freed.clear();
    int value = 0;
    {
        Recorded owner(&value);
        Recorded moved = std::move(owner);
        Recorded empty;
    }
    EXPECT_EQ(freed, std::vector<int*>{&value});
}

TEST(FileDescriptor, ClosesWhenItsLastOwnerEnds) {
    Pipe pipe;
    {
        FileDescriptor moved = std::move(pipe.write_end);
        EXPECT_FALSE(pipe.write_end);
        EXPECT_TRUE(moved);
    }
    EXPECT_TRUE(pipe.writer_closed());
}

TEST(FileDescriptor, CloseReportsAFailureAndLeavesNothingOwned) {
    Pipe pipe;
    const int fd = pipe.write_end.get();
    ASSERT_EQ(::close(fd), 0);  // closed behind the owner's back
    errno = 0;
    EXPECT_EQ(pipe.write_end.close(), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_FALSE(pipe.write_end);
    EXPECT_EQ(pipe.write_end.close(), 0);
}
