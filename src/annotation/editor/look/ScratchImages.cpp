#include "annotation/editor/look/ScratchImages.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace annotation {

namespace {

constexpr std::size_t kPoolBytes = 384u << 20;  // kept for reuse at most
constexpr std::size_t kPoolBlocks = 12;

struct Pool {
    std::mutex lock;
    // Guarded by `lock`: free blocks and their sizes.
    std::vector<std::pair<void*, std::size_t>> blocks;
    std::size_t bytes = 0;
};

Pool& pool() {
    static Pool* instance = new Pool;  // kept: images may outlive static destruction
    return *instance;
}

struct Block {
    void* memory;
    std::size_t size;
};

void giveBack(void* info) {
    auto* block = static_cast<Block*>(info);
    Pool& p = pool();
    {
        std::lock_guard guard(p.lock);
        if (p.blocks.size() < kPoolBlocks && p.bytes + block->size <= kPoolBytes) {
            p.blocks.emplace_back(block->memory, block->size);
            p.bytes += block->size;
            block->memory = nullptr;
        }
    }
    std::free(block->memory);
    delete block;
}

std::pair<void*, std::size_t> take(std::size_t size) {
    Pool& p = pool();
    std::lock_guard guard(p.lock);
    // The smallest free block that fits, unless it's far larger than needed.
    std::size_t best = p.blocks.size();
    for (std::size_t i = 0; i < p.blocks.size(); ++i) {
        const std::size_t have = p.blocks[i].second;
        if (have >= size && have <= size * 2 &&
            (best == p.blocks.size() || have < p.blocks[best].second)) {
            best = i;
        }
    }
    if (best == p.blocks.size()) return {nullptr, size};
    const auto found = p.blocks[best];
    p.bytes -= found.second;
    p.blocks.erase(p.blocks.begin() + std::ptrdiff_t(best));
    return found;
}

}  // namespace

QImage makeScratchImage(QSize size, ScratchContents contents) {
    if (size.width() <= 0 || size.height() <= 0) return {};
    const std::size_t stride = std::size_t(size.width()) * 4;
    const std::size_t bytes = stride * std::size_t(size.height());
    const auto [reused, capacity] = take(bytes);
    auto* block = new Block{reused, capacity};  // a reused block may be larger than asked
    if (!block->memory) {
        block->memory = std::malloc(bytes);
        if (!block->memory) {
            delete block;
            return {};
        }
    }
    if (contents == ScratchContents::cleared) std::memset(block->memory, 0, bytes);
    return QImage(static_cast<uchar*>(block->memory), size.width(), size.height(),
                  qsizetype(stride), QImage::Format_ARGB32_Premultiplied, giveBack, block);
}

void releaseIdleScratchImages() {
    std::vector<std::pair<void*, std::size_t>> idle;
    {
        Pool& p = pool();
        std::lock_guard guard(p.lock);
        idle.swap(p.blocks);
        p.bytes = 0;
    }
    for (const auto& [memory, size] : idle) std::free(memory);
}

std::size_t idleScratchBytes() {
    Pool& p = pool();
    std::lock_guard guard(p.lock);
    return p.bytes;
}

}  // namespace annotation
