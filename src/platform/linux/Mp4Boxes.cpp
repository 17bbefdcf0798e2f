#include "platform/linux/Mp4Boxes.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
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

struct Box {
    std::array<std::uint8_t, 4> type{};
    std::int64_t payload = 0;  // where its contents start
    std::int64_t end = 0;
};

std::uint64_t bigEndian(const std::uint8_t* bytes, int count)
{
    std::uint64_t value = 0;
    for (int i = 0; i < count; ++i) value = (value << 8) | bytes[i];
    return value;
}

// The box at `position`, if it lies whole before `end`.
std::optional<Box> boxAt(std::FILE* file, std::int64_t position, std::int64_t end)
{
    std::uint8_t header[16];
    if (position + 8 > end || std::fseek(file, static_cast<long>(position), SEEK_SET) != 0
        || std::fread(header, 1, 8, file) != 8 || !isBoxType(header + 4))
        return std::nullopt;
    std::uint64_t size = bigEndian(header, 4);
    std::int64_t headerSize = 8;
    if (size == 1) {
        if (std::fread(header + 8, 1, 8, file) != 8) return std::nullopt;
        size = bigEndian(header + 8, 8);
        headerSize = 16;
    } else if (size == 0) {
        size = static_cast<std::uint64_t>(end - position);
    }
    if (size < static_cast<std::uint64_t>(headerSize) || size > static_cast<std::uint64_t>(end - position))
        return std::nullopt;
    Box box;
    std::copy_n(header + 4, 4, box.type.begin());
    box.payload = position + headerSize;
    box.end = position + static_cast<std::int64_t>(size);
    return box;
}

bool isType(const Box& box, const char* type) { return std::equal(box.type.begin(), box.type.end(), type); }

// The first child of `parent` of the given type.
std::optional<Box> childOf(std::FILE* file, const Box& parent, const char* type)
{
    for (auto box = boxAt(file, parent.payload, parent.end); box; box = boxAt(file, box->end, parent.end))
        if (isType(*box, type)) return box;
    return std::nullopt;
}

}  // namespace

std::vector<Mp4Track> movieTracks(const std::filesystem::path& file)
{
    const std::unique_ptr<std::FILE, FileCloser> handle(std::fopen(file.c_str(), "rb"));
    std::error_code error;
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(file, error));
    if (!handle || error) return {};
    std::optional<Box> movie;
    for (auto box = boxAt(handle.get(), 0, size); box; box = boxAt(handle.get(), box->end, size)) {
        if (isType(*box, "moov")) {
            movie = box;
            break;
        }
    }
    if (!movie) return {};
    std::vector<Mp4Track> tracks;
    for (auto box = boxAt(handle.get(), movie->payload, movie->end); box;
         box = boxAt(handle.get(), box->end, movie->end)) {
        if (!isType(*box, "trak")) continue;
        const auto header = childOf(handle.get(), *box, "tkhd");
        const auto media = childOf(handle.get(), *box, "mdia");
        const auto handler = media ? childOf(handle.get(), *media, "hdlr") : std::nullopt;
        std::uint8_t bytes[24];
        // tkhd: version, flags, two times (4 bytes each, or 8 from version 1), the track ID.
        if (!header || !handler || std::fseek(handle.get(), static_cast<long>(header->payload), SEEK_SET) != 0
            || std::fread(bytes, 1, 1, handle.get()) != 1)
            return {};
        Mp4Track track;
        track.idOffset = header->payload + (bytes[0] == 1 ? 20 : 12);
        if (track.idOffset + 4 > header->end || std::fseek(handle.get(), static_cast<long>(track.idOffset), SEEK_SET) != 0
            || std::fread(bytes, 1, 4, handle.get()) != 4)
            return {};
        track.id = static_cast<std::uint32_t>(bigEndian(bytes, 4));
        // hdlr: version, flags, a predefined field, the handler type.
        if (handler->payload + 12 > handler->end
            || std::fseek(handle.get(), static_cast<long>(handler->payload + 8), SEEK_SET) != 0
            || std::fread(bytes, 1, 4, handle.get()) != 4)
            return {};
        std::copy_n(bytes, 4, track.handler.begin());
        tracks.push_back(track);
    }
    return tracks;
}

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
