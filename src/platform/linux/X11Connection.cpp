#include "platform/linux/X11Connection.h"

#include "platform/linux/X11DisplayLoss.h"

#include <algorithm>
#include <utility>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform {

namespace {

// Xlib has one error handler per process. Ours counts the errors of our connections and
// hands every other connection's errors to the handler that was there before.
struct ErrorRegistry {
    std::mutex mutex;
    // Guarded by mutex.
    std::vector<std::pair<Display*, std::atomic<int>*>> counters;
    // Guarded by mutex.
    XErrorHandler previous = nullptr;
    // Guarded by mutex.
    bool installed = false;
};

ErrorRegistry& errorRegistry()
{
    static ErrorRegistry registry;
    return registry;
}

int countError(Display* display, XErrorEvent* event)
{
    ErrorRegistry& registry = errorRegistry();
    XErrorHandler previous = nullptr;
    {
        const std::lock_guard guard(registry.mutex);
        for (const auto& [known, counter] : registry.counters) {
            if (known == display) {
                counter->fetch_add(1);
                return 0;
            }
        }
        previous = registry.previous;
    }
    return previous ? previous(display, event) : 0;
}

void registerConnection(Display* display, std::atomic<int>* counter)
{
    ErrorRegistry& registry = errorRegistry();
    const std::lock_guard guard(registry.mutex);
    registry.counters.emplace_back(display, counter);
    if (!registry.installed) {
        registry.previous = XSetErrorHandler(countError);
        registry.installed = true;
    }
}

void unregisterConnection(Display* display)
{
    ErrorRegistry& registry = errorRegistry();
    const std::lock_guard guard(registry.mutex);
    std::erase_if(registry.counters,
                  [display](const auto& entry) { return entry.first == display; });
}

// Frees what XGetWindowProperty hands out.
struct PropertyData {
    unsigned char* data = nullptr;
    ~PropertyData()
    {
        if (data) {
            XFree(data);
        }
    }
};

struct RawProperty {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    PropertyData data;
};

// The whole property, whatever its length; false when it is absent or the window is gone.
bool readProperty(const X11Connection& connection, Window window, Atom property,
                  RawProperty& result)
{
    constexpr long kMaxLongs = 1 << 22;  // 16 MB: far more than any window property we read
    // A request on a connection that met the server's end may crash Xlib.
    if (isDisplayLost()) return false;
    unsigned long remaining = 0;
    const int status = XGetWindowProperty(connection.display(), window, property, 0, kMaxLongs,
                                          False, AnyPropertyType, &result.type, &result.format,
                                          &result.items, &remaining, &result.data.data);
    const bool failed = connection.checkErrors();
    return status == Success && !failed && result.type != None && result.data.data != nullptr;
}

}  // namespace

std::unique_ptr<X11Connection> X11Connection::open(const std::string& name)
{
    Display* display = openDisplay(name.empty() ? nullptr : name.c_str());
    if (!display) {
        return nullptr;
    }
    return std::unique_ptr<X11Connection>(new X11Connection(display));
}

X11Connection::X11Connection(_XDisplay* display)
    : m_display(display), m_root(DefaultRootWindow(display))
{
    registerConnection(m_display, &m_errors);
}

X11Connection::~X11Connection()
{
    const auto guard = lock();
    unregisterConnection(m_display);
    closeDisplay(m_display);
}

std::unique_lock<std::recursive_mutex> X11Connection::lock() const
{
    return std::unique_lock(m_mutex);
}

int X11Connection::fileDescriptor() const { return ConnectionNumber(m_display); }

X11Connection::Atom X11Connection::atom(std::string_view name) const
{
    const auto guard = lock();
    if (const auto found = m_atoms.find(name); found != m_atoms.end()) {
        return found->second;
    }
    const std::string key(name);
    const Atom made = XInternAtom(m_display, key.c_str(), False);
    m_atoms.emplace(key, made);
    return made;
}

bool X11Connection::checkErrors() const
{
    if (isDisplayLost()) return true;
    XSync(m_display, False);
    return takeErrors();
}

bool X11Connection::takeErrors() const
{
    return m_errors.exchange(0) != 0;
}

std::optional<std::vector<unsigned long>> X11Connection::cardinals(Window window,
                                                                   std::string_view property,
                                                                   Atom type) const
{
    const auto guard = lock();
    RawProperty raw;
    if (!readProperty(*this, window, atom(property), raw) || raw.type != type
        || raw.format != 32) {
        return std::nullopt;
    }
    // Xlib widens format-32 items to long, whatever long's size is.
    const auto* items = reinterpret_cast<const unsigned long*>(raw.data.data);
    return std::vector<unsigned long>(items, items + raw.items);
}

std::optional<std::string> X11Connection::text(Window window, std::string_view property) const
{
    const auto guard = lock();
    RawProperty raw;
    if (!readProperty(*this, window, atom(property), raw) || raw.format != 8) {
        return std::nullopt;
    }
    const auto* chars = reinterpret_cast<const char*>(raw.data.data);
    if (raw.type == atom("UTF8_STRING")) {
        return std::string(chars, raw.items);
    }
    if (raw.type != XA_STRING) {
        return std::nullopt;
    }
    std::string utf8;
    utf8.reserve(raw.items);
    for (unsigned long i = 0; i < raw.items; ++i) {
        const auto c = static_cast<unsigned char>(chars[i]);
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else {
            utf8 += static_cast<char>(0xC0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return utf8;
}

std::optional<std::vector<std::uint8_t>> X11Connection::bytes(Window window,
                                                              std::string_view property) const
{
    const auto guard = lock();
    RawProperty raw;
    if (!readProperty(*this, window, atom(property), raw) || raw.format != 8) {
        return std::nullopt;
    }
    return std::vector<std::uint8_t>(raw.data.data, raw.data.data + raw.items);
}

}  // namespace platform
