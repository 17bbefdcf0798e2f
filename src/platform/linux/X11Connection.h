#pragma once

#include <atomic>
#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct _XDisplay;

namespace platform {

// One private Xlib connection, shared by the X11 backends that read the desktop (displays,
// windows, pixels). Qt keeps its own xcb connection; ours never touches Qt's windows.
//
// Threads: Xlib is not initialised for threads, so every use of display() must hold lock().
// The property helpers below take the lock themselves (the mutex is recursive, so a caller
// that already holds it may call them).
//
// X protocol errors on this connection (a window that vanished between two requests, say)
// never reach Xlib's default handler, which would end the process: they are counted, and
// checkErrors() tells a caller whether its requests since the last check failed.
class X11Connection {
public:
    using Window = unsigned long;  // an XID
    using Atom = unsigned long;

    // Opens the display named by `name`, or $DISPLAY when it is empty. Nothing when no X
    // server answers.
    [[nodiscard]] static std::unique_ptr<X11Connection> open(const std::string& name = {});

    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    [[nodiscard]] std::unique_lock<std::recursive_mutex> lock() const;
    [[nodiscard]] _XDisplay* display() const { return m_display; }
    [[nodiscard]] Window root() const { return m_root; }
    // The file descriptor of the connection, for a socket notifier.
    [[nodiscard]] int fileDescriptor() const;

    // The atom of `name`, made on first use and cached.
    [[nodiscard]] Atom atom(std::string_view name) const;

    // Syncs with the server, then reports whether any request since the previous call failed,
    // and starts counting afresh. Call with lock() held.
    [[nodiscard]] bool checkErrors() const;
    // The same without the sync, for right after a request that waited for its reply: by then
    // the error of every earlier request has arrived. Call with lock() held.
    [[nodiscard]] bool takeErrors() const;

    // 32-bit property items (CARDINAL, WINDOW, ATOM), each widened to unsigned long as Xlib
    // hands them over. Nothing when the property is absent or has another type or format.
    [[nodiscard]] std::optional<std::vector<unsigned long>> cardinals(Window window,
                                                                      std::string_view property,
                                                                      Atom type) const;
    // A text property: UTF8_STRING as it is, STRING (Latin-1) converted to UTF-8.
    [[nodiscard]] std::optional<std::string> text(Window window, std::string_view property) const;
    // The raw bytes of an 8-bit property of any type.
    [[nodiscard]] std::optional<std::vector<std::uint8_t>> bytes(Window window,
                                                                 std::string_view property) const;

    // Predefined atom types, so callers need no Xlib header for them.
    static constexpr Atom kAtomType = 4;      // XA_ATOM
    static constexpr Atom kCardinalType = 6;  // XA_CARDINAL
    static constexpr Atom kWindowType = 33;   // XA_WINDOW

private:
    explicit X11Connection(_XDisplay* display);

    _XDisplay* m_display = nullptr;
    Window m_root = 0;
    mutable std::recursive_mutex m_mutex;
    // Guarded by m_mutex.
    mutable std::map<std::string, Atom, std::less<>> m_atoms;
    // Written by the error handler, which Xlib calls on the thread holding m_mutex.
    mutable std::atomic<int> m_errors = 0;
};

}  // namespace platform
