#include "platform/linux/X11HotkeyRegistrar.h"

#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
#include <algorithm>
#include <array>
#include <string>

#include "foundation/Log.h"
#include "platform/KeyCodes.h"
#include "platform/linux/X11DisplayLoss.h"
#include "platform/linux/X11PendingEvents.h"

// Xlib last: its macros (None, Bool, Status, KeyPress) must not meet Qt's headers.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace platform {

struct X11HotkeyRegistrar::Connection {
    Display* display = nullptr;
    Window root = 0;
    unsigned numLockMask = 0;
    std::unique_ptr<QSocketNotifier> notifier;
};

namespace {

// The modifier bit Num Lock sets on this server (usually Mod2), 0 when it has none.
unsigned numLockMaskOf(Display* display) {
    const KeyCode numLock = XKeysymToKeycode(display, XK_Num_Lock);
    if (numLock == 0) return 0;
    XModifierKeymap* map = XGetModifierMapping(display);
    if (!map) return 0;
    unsigned mask = 0;
    for (int modifier = 0; modifier < 8 && mask == 0; ++modifier) {
        for (int k = 0; k < map->max_keypermod; ++k) {
            if (map->modifiermap[modifier * map->max_keypermod + k] == numLock) {
                mask = 1u << modifier;
                break;
            }
        }
    }
    XFreeModifiermap(map);
    return mask;
}

// The lock states a grab must also cover so that Caps Lock or Num Lock don't disable it.
std::vector<unsigned> lockVariants(unsigned numLockMask) {
    std::vector<unsigned> variants{0, LockMask};
    if (numLockMask != 0 && numLockMask != LockMask) {
        variants.push_back(numLockMask);
        variants.push_back(numLockMask | LockMask);
    }
    return variants;
}

// Catches the first X error of one connection while it is in scope. Xlib's error handler is
// process-wide: errors of other connections go to the handler that was there before. Main
// thread only, never nested.
class ErrorTrap {
public:
    explicit ErrorTrap(Display* display) : m_display(display) {
        s_active = this;
        m_previous = XSetErrorHandler(&ErrorTrap::handle);
    }
    ~ErrorTrap() {
        XSetErrorHandler(m_previous);
        s_active = nullptr;
    }
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits for the server to process every request sent so far; the first error's code.
    int sync() {
        XSync(m_display, False);
        return m_errorCode;
    }

private:
    static int handle(Display* display, XErrorEvent* error) {
        ErrorTrap* trap = s_active;
        if (trap && display == trap->m_display) {
            if (trap->m_errorCode == 0) trap->m_errorCode = error->error_code;
            return 0;
        }
        return trap && trap->m_previous ? trap->m_previous(display, error) : 0;
    }

    static inline ErrorTrap* s_active = nullptr;
    Display* m_display;
    XErrorHandler m_previous = nullptr;
    int m_errorCode = 0;
};

}  // namespace

X11HotkeyRegistrar::X11HotkeyRegistrar(QObject* parent) : HotkeyRegistrar(parent) {}

X11HotkeyRegistrar::~X11HotkeyRegistrar() {
    if (!m_connection) return;
    for (const Grab& grab : m_grabs) ungrab(grab);
    m_connection->notifier.reset();
    // Closing the connection would drop the grabs anyway; ungrabbing first keeps it explicit.
    closeDisplay(m_connection->display);
}

std::expected<void, HotkeyFailure> X11HotkeyRegistrar::install() {
    if (m_connection) return {};
    Display* display = openDisplay();
    if (!display) return std::unexpected(HotkeyFailure{HotkeyRegistrarError::Unavailable, 0});

    auto connection = std::make_unique<Connection>();
    connection->display = display;
    connection->root = DefaultRootWindow(display);
    connection->numLockMask = numLockMaskOf(display);
    // Auto-repeat then sends presses without releases in between, so a held key is seen as
    // one press.
    XkbSetDetectableAutoRepeat(display, True, nullptr);
    connection->notifier =
        std::make_unique<QSocketNotifier>(ConnectionNumber(display), QSocketNotifier::Read);
    QObject::connect(connection->notifier.get(), &QSocketNotifier::activated, this,
                     [this] { readEvents(); });
    m_connection = std::move(connection);
    return {};
}

bool X11HotkeyRegistrar::isInstalled() const { return m_connection != nullptr; }

std::expected<HotkeyRegistrationID, HotkeyFailure> X11HotkeyRegistrar::registerHotkey(
    HotkeyCombination combination, int hotkeyID) {
    if (!m_connection || isDisplayLost()) {
        return std::unexpected(HotkeyFailure{HotkeyRegistrarError::Unavailable, 0});
    }
    Display* display = m_connection->display;

    const auto keysym = keysymForMacKeyCode(combination.keyCode);
    const unsigned keycode = keysym ? XKeysymToKeycode(display, *keysym) : 0;
    if (keycode == 0) return std::unexpected(HotkeyFailure{HotkeyRegistrarError::UnknownKey, 0});
    const unsigned mask = x11ModifierMask(combination.modifiers);

    for (Grab& grab : m_grabs) {
        if (grab.keycode != keycode || grab.mask != mask) continue;
        // The server would let this client grab it again and silently share it; a second
        // hotkey on one combination couldn't tell which of them was pressed.
        if (grab.hotkeyID != hotkeyID) {
            return std::unexpected(HotkeyFailure{HotkeyRegistrarError::Taken, BadAccess});
        }
        const HotkeyRegistrationID id = m_nextID++;
        grab.registrations.push_back(id);
        return id;
    }

    int errorCode = 0;
    {
        ErrorTrap trap(display);
        for (unsigned variant : lockVariants(m_connection->numLockMask)) {
            XGrabKey(display, static_cast<int>(keycode), mask | variant, m_connection->root, False,
                     GrabModeAsync, GrabModeAsync);
        }
        errorCode = trap.sync();
        if (errorCode != 0) {
            // Release the variants that were granted before the refusal.
            for (unsigned variant : lockVariants(m_connection->numLockMask)) {
                XUngrabKey(display, static_cast<int>(keycode), mask | variant, m_connection->root);
            }
            trap.sync();
        }
    }
    scheduleRead();
    if (errorCode != 0) {
        const auto error =
            errorCode == BadAccess ? HotkeyRegistrarError::Taken : HotkeyRegistrarError::UnknownKey;
        return std::unexpected(HotkeyFailure{error, errorCode});
    }

    const HotkeyRegistrationID id = m_nextID++;
    m_grabs.push_back(Grab{keycode, mask, hotkeyID, {id}});
    return id;
}

void X11HotkeyRegistrar::unregisterHotkey(HotkeyRegistrationID registration) {
    for (auto grab = m_grabs.begin(); grab != m_grabs.end(); ++grab) {
        auto& ids = grab->registrations;
        const auto found = std::ranges::find(ids, registration);
        if (found == ids.end()) continue;
        ids.erase(found);
        if (ids.empty()) {
            ungrab(*grab);
            // Waits for the server, so the key is free for others once this returns.
            if (!isDisplayLost()) XSync(m_connection->display, False);
            scheduleRead();
            m_keysDown.erase(grab->keycode);
            m_grabs.erase(grab);
        }
        return;
    }
}

void X11HotkeyRegistrar::ungrab(const Grab& grab) {
    // The server dropped every grab with the connection.
    if (isDisplayLost()) return;
    for (unsigned variant : lockVariants(m_connection->numLockMask)) {
        XUngrabKey(m_connection->display, static_cast<int>(grab.keycode), grab.mask | variant,
                   m_connection->root);
    }
}

void X11HotkeyRegistrar::scheduleRead() {
    QMetaObject::invokeMethod(
        this, [this] { readEvents(); }, Qt::QueuedConnection);
}

void X11HotkeyRegistrar::readEvents() {
    if (!m_connection) return;
    Display* display = m_connection->display;
    // A connection that met the server's end reads as ready for ever, with nothing to read.
    if (isDisplayLost()) {
        m_connection->notifier->setEnabled(false);
        return;
    }
    std::vector<int> pressed;
    readPendingEvents(display, [&](XEvent& event) {
        if (event.type == MappingNotify) {
            // The keyboard mapping is already refreshed; Num Lock may have moved to another bit.
            if (event.xmapping.request == MappingModifier) {
                m_connection->numLockMask = numLockMaskOf(display);
            }
            return;
        }
        if (event.type != KeyPress && event.type != KeyRelease) return;
        const unsigned keycode = event.xkey.keycode;
        if (event.type == KeyRelease) {
            m_keysDown.erase(keycode);
            return;
        }
        if (!m_keysDown.insert(keycode).second) return;  // auto-repeat
        // The core modifier bits without the locks; the keyboard group above them is ignored.
        const unsigned state = event.xkey.state & 0xffu & ~(LockMask | m_connection->numLockMask);
        for (const Grab& grab : m_grabs) {
            if (grab.keycode == keycode && grab.mask == state) {
                pressed.push_back(grab.hotkeyID);
                break;
            }
        }
    });
    // Emitted after reading, since a receiver may unregister hotkeys or delete this object.
    QPointer<X11HotkeyRegistrar> alive(this);
    for (int hotkeyID : pressed) {
        if (!alive) return;
        emit activated(hotkeyID);
    }
}

}  // namespace platform
