#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include <QImage>
#include <QSize>

#include <X11/Xlib.h>

#include "platform/linux/X11SharedImage.h"

namespace platform {

class X11Connection;

// The shared-memory pictures a recording's grab thread reads the screen into, made once per
// recording (and again only when a followed window changes size). A grabbed slot is handed on
// as a QImage over the segment's own memory; when the last copy of that picture is dropped
// (on whatever thread the consumer drops it) the slot is free for the next grab. While every
// slot is held, acquire() finds none and the grab drops its frame instead of waiting.
//
// The pool lives as long as the stream or any picture it handed out: the grab thread lets the
// server go of the segments before it closes its connection, and the memory itself goes when
// the last picture does.
class X11FramePool : public std::enable_shared_from_this<X11FramePool> {
public:
    // `count` slots of `size`; nothing when a segment can't be made or the server refuses it
    // (a remote display). Call with the connection's lock held.
    [[nodiscard]] static std::shared_ptr<X11FramePool> make(const X11Connection& connection,
                                                            Visual* visual, int depth, QSize size,
                                                            int count);
    // How many slots a pool of pictures of `size` gets: enough to ride out an encoder's
    // hiccups, within a memory budget for large screens.
    [[nodiscard]] static int slotCountFor(QSize size);

    ~X11FramePool();
    X11FramePool(const X11FramePool&) = delete;
    X11FramePool& operator=(const X11FramePool&) = delete;

    [[nodiscard]] QSize size() const { return m_size; }
    // A free slot, taken; nothing while every slot is held. Grab thread.
    [[nodiscard]] std::optional<int> acquire();
    // The slot's XImage, for XShmGetImage. Only while the slot is taken and not handed out.
    [[nodiscard]] XImage* image(int slot) const;
    // The slot's pixels as a BGRA picture that frees the slot when its last copy goes. Only
    // for a server whose pixel layout already is BGRA (isDirectLayout()).
    [[nodiscard]] QImage handOut(int slot);
    // Frees a taken slot that was not handed out.
    void release(int slot);
    // Whether the server's pixels are BGRA as they stand (every little-endian 24- or 32-bit
    // TrueColor screen), so a slot can be handed out without conversion.
    [[nodiscard]] bool isDirectLayout() const;
    // The server lets go of every segment. Grab thread, connection's lock held, before the
    // connection closes.
    void detachFromServer();

private:
    struct Slot {
        std::unique_ptr<SharedImage> image;
        std::atomic<bool> taken = false;
        // Set while a picture of the slot is out, so the pool outlives it.
        std::shared_ptr<X11FramePool> keepAlive;
    };
    struct Ticket {
        X11FramePool* pool = nullptr;
        int slot = 0;
    };
    explicit X11FramePool(QSize size) : m_size(size) {}
    static void pictureReleased(void* ticket);

    QSize m_size;
    std::vector<std::unique_ptr<Slot>> m_slots;
    std::vector<Ticket> m_tickets;  // one per slot, the cleanup's argument
};

}  // namespace platform
