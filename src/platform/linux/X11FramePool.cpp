#include "platform/linux/X11FramePool.h"

#include <algorithm>
#include <bit>
#include <cstdint>

#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include "platform/linux/X11Connection.h"
#include "platform/linux/X11SharedImage.h"

namespace platform {

namespace {

constexpr int kMostSlots = 5;
constexpr int kFewestSlots = 2;
// What the slots of one pool may take together, unless that leaves fewer than kFewestSlots.
constexpr std::int64_t kPoolBytes = std::int64_t(128) << 20;

}  // namespace

int X11FramePool::slotCountFor(QSize size)
{
    const std::int64_t bytes = std::max<std::int64_t>(1, std::int64_t(size.width()) * size.height() * 4);
    return int(std::clamp<std::int64_t>(kPoolBytes / bytes, kFewestSlots, kMostSlots));
}

std::shared_ptr<X11FramePool> X11FramePool::make(const X11Connection& connection, Visual* visual,
                                                 int depth, QSize size, int count)
{
    std::shared_ptr<X11FramePool> pool(new X11FramePool(size));
    for (int i = 0; i < count; ++i) {
        auto slot = std::make_unique<Slot>();
        slot->image = std::make_unique<SharedImage>(connection, visual, depth, size);
        if (!slot->image->attached()) return nullptr;
        pool->m_slots.push_back(std::move(slot));
    }
    pool->m_tickets.resize(pool->m_slots.size());
    for (std::size_t i = 0; i < pool->m_tickets.size(); ++i)
        pool->m_tickets[i] = {pool.get(), int(i)};
    return pool;
}

X11FramePool::~X11FramePool() = default;

std::optional<int> X11FramePool::acquire()
{
    for (std::size_t i = 0; i < m_slots.size(); ++i) {
        bool expected = false;
        // Acquire: whoever freed the slot has finished reading it before the grab writes.
        if (m_slots[i]->taken.compare_exchange_strong(expected, true, std::memory_order_acquire))
            return int(i);
    }
    return std::nullopt;
}

XImage* X11FramePool::image(int slot) const { return m_slots[std::size_t(slot)]->image->image(); }

bool X11FramePool::isDirectLayout() const
{
    const XImage* image = m_slots.front()->image->image();
    return image->bits_per_pixel == 32 && image->red_mask == 0xff0000 &&
           image->green_mask == 0xff00 && image->blue_mask == 0xff &&
           (image->byte_order == LSBFirst) == (std::endian::native == std::endian::little);
}

QImage X11FramePool::handOut(int slot)
{
    Slot& taken = *m_slots[std::size_t(slot)];
    XImage* image = taken.image->image();
    taken.keepAlive = shared_from_this();
    return QImage(reinterpret_cast<uchar*>(image->data), image->width, image->height,
                  image->bytes_per_line, QImage::Format_RGB32, &X11FramePool::pictureReleased,
                  &m_tickets[std::size_t(slot)]);
}

void X11FramePool::pictureReleased(void* info)
{
    const auto* ticket = static_cast<Ticket*>(info);
    Slot& slot = *ticket->pool->m_slots[std::size_t(ticket->slot)];
    // The pool may go with the last picture: nothing of it is touched after the slot is free.
    std::shared_ptr<X11FramePool> pool = std::move(slot.keepAlive);
    slot.taken.store(false, std::memory_order_release);
}

void X11FramePool::release(int slot)
{
    m_slots[std::size_t(slot)]->taken.store(false, std::memory_order_release);
}

void X11FramePool::detachFromServer()
{
    for (auto& slot : m_slots) slot->image->detachFromServer();
}

}  // namespace platform
