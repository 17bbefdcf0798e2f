#include "studio/export/FileSink.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

#include "foundation/AtomicFile.h"

namespace studio {

std::expected<void, int> writeAll(ByteSink& sink, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        auto written = sink.write(bytes);
        if (!written) return std::unexpected(written.error());
        bytes = bytes.subspan(*written);
    }
    return {};
}

std::expected<std::unique_ptr<FileSink>, int> FileSink::create(const std::filesystem::path& file) {
    // Made with the permissions the program gives its files there, then opened.
    if (auto made = foundation::createEmptyFile(file); !made) return std::unexpected(made.error().code);
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (descriptor < 0) return std::unexpected(errno);
    return std::make_unique<FileSink>(descriptor);
}

FileSink::~FileSink() {
    if (m_descriptor >= 0) ::close(m_descriptor);
}

std::expected<std::size_t, int> FileSink::write(std::span<const std::uint8_t> bytes) {
    if (m_descriptor < 0) return std::unexpected(EBADF);
    for (;;) {
        const ssize_t written = ::write(m_descriptor, bytes.data(), bytes.size());
        if (written >= 0) return static_cast<std::size_t>(written);
        if (errno != EINTR) return std::unexpected(errno);
    }
}

std::expected<std::uint64_t, int> FileSink::offset() {
    const off_t at = ::lseek(m_descriptor, 0, SEEK_CUR);
    if (at < 0) return std::unexpected(errno);
    return static_cast<std::uint64_t>(at);
}

std::expected<void, int> FileSink::seek(std::uint64_t offset) {
    if (::lseek(m_descriptor, static_cast<off_t>(offset), SEEK_SET) < 0) return std::unexpected(errno);
    return {};
}

std::expected<void, int> FileSink::close() {
    const int descriptor = m_descriptor;
    m_descriptor = -1;
    if (descriptor < 0) return std::unexpected(EBADF);
    if (::close(descriptor) != 0 && errno != EINTR) return std::unexpected(errno);
    return {};
}

}  // namespace studio
