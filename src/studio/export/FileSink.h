#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <memory>
#include <span>

namespace studio {

// Where an animated-image writer puts its bytes: a file, or in tests a sink that fails on cue.
// Errors are errno values. Used from one thread at a time.
class ByteSink {
public:
    virtual ~ByteSink() = default;
    // Writes a leading part of `bytes` (at least one byte unless `bytes` is empty) and says
    // how many; an error means nothing of this call was written.
    [[nodiscard]] virtual std::expected<std::size_t, int> write(std::span<const std::uint8_t> bytes) = 0;
    [[nodiscard]] virtual std::expected<std::uint64_t, int> offset() = 0;
    [[nodiscard]] virtual std::expected<void, int> seek(std::uint64_t offset) = 0;
    [[nodiscard]] virtual std::expected<void, int> close() = 0;
};

// Writes all of `bytes`, asking again after a short write.
[[nodiscard]] std::expected<void, int> writeAll(ByteSink& sink, std::span<const std::uint8_t> bytes);

// A file opened for writing, emptied first. Closed by close() or, quietly, by the destructor.
class FileSink final : public ByteSink {
public:
    // errno when the file can't be created or opened.
    [[nodiscard]] static std::expected<std::unique_ptr<FileSink>, int> create(
        const std::filesystem::path& file);
    explicit FileSink(int descriptor) : m_descriptor(descriptor) {}
    ~FileSink() override;
    FileSink(const FileSink&) = delete;
    FileSink& operator=(const FileSink&) = delete;

    std::expected<std::size_t, int> write(std::span<const std::uint8_t> bytes) override;
    std::expected<std::uint64_t, int> offset() override;
    std::expected<void, int> seek(std::uint64_t offset) override;
    std::expected<void, int> close() override;

private:
    int m_descriptor;
};

}  // namespace studio
