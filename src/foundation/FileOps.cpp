#include "foundation/FileOps.h"

#include <cerrno>
#include <cstdio>

#include "foundation/Uuid.h"

namespace foundation {

namespace fs = std::filesystem;

std::expected<void, FileError> moveFile(const fs::path& from, const fs::path& to) {
    if (std::rename(from.c_str(), to.c_str()) == 0) return {};
    if (errno != EXDEV) return std::unexpected(fileError(std::error_code(errno, std::generic_category()), from));

    const fs::path staged = to.parent_path() / ("." + to.filename().string() + "." + Uuid::make().toString());
    std::error_code error;
    fs::copy_file(from, staged, fs::copy_options::none, error);
    if (!error && std::rename(staged.c_str(), to.c_str()) != 0) {
        error = std::error_code(errno, std::generic_category());
    }
    if (error) {
        std::error_code ignored;
        fs::remove(staged, ignored);
        return std::unexpected(fileError(error, to));
    }
    fs::remove(from, error);
    return {};
}

std::expected<void, FileError> copyFile(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::copy_file(from, to, fs::copy_options::none, error);
    if (error) return std::unexpected(fileError(error, to));
    return {};
}

}  // namespace foundation
