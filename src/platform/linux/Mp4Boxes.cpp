#include "platform/linux/Mp4Boxes.h"

#include <cstdio>
#include <memory>
#include <system_error>

namespace platform {

namespace {

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// A box type is four printable characters.
bool isBoxType(const std::uint8_t* type)
{
    for (int i = 0; i < 4; ++i) {
        if (type[i] < 0x20 || type[i] > 0x7e)
            return false;
    }
    return true;
}

}  // namespace

std::int64_t endOfWholeBoxes(const std::filesystem::path& file)
{
    const std::unique_ptr<std::FILE, FileCloser> handle(std::fopen(file.c_str(), "rb"));
    if (!handle)
        return 0;
    std::error_code error;
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(file, error));
    if (error)
        return 0;
    std::int64_t position = 0;
    while (position + 8 <= size) {
        std::uint8_t header[16];
        if (std::fseek(handle.get(), static_cast<long>(position), SEEK_SET) != 0
            || std::fread(header, 1, 8, handle.get()) != 8)
            break;
        if (!isBoxType(header + 4))
            return position;
        std::uint64_t boxSize = (std::uint64_t(header[0]) << 24) | (std::uint64_t(header[1]) << 16)
                              | (std::uint64_t(header[2]) << 8) | header[3];
        if (boxSize == 1) {
            if (std::fread(header + 8, 1, 8, handle.get()) != 8)
                break;
            boxSize = 0;
            for (int i = 8; i < 16; ++i)
                boxSize = (boxSize << 8) | header[i];
        } else if (boxSize == 0) {
            boxSize = static_cast<std::uint64_t>(size - position);  // runs to the end of the file
        }
        if (boxSize < 8 || boxSize > static_cast<std::uint64_t>(size - position))
            break;
        position += static_cast<std::int64_t>(boxSize);
    }
    return position;
}

}  // namespace platform
