#pragma once

#include <cerrno>
#include <utility>

#include <unistd.h>

namespace foundation {

// Owns a file descriptor: closes it on every way out of a function unless closed already.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0) ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int get() const { return m_fd; }
    // Closes now and reports close's errno (0 on success): a delayed write error on some
    // file systems shows up only here.
    int close() {
        const int result = ::close(m_fd);
        m_fd = -1;
        return result == 0 ? 0 : errno;
    }
    // Hands the descriptor to the caller, who closes it from then on.
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

}  // namespace foundation
