#include "platform/linux/X11Desktop.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <set>

#include <QGuiApplication>
#include <QScreen>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xinerama.h>
#include <X11/extensions/Xrandr.h>

#include "platform/linux/DesktopEntryNames.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11DisplayLoss.h"
#include "platform/linux/X11Pointer.h"

namespace platform {

namespace {

// Window levels as the rest of the program counts them: 0 for normal windows, small
// positive levels for windows kept above, 20 and more for desktop chrome, 101 for menus.
constexpr int kFloatingLayer = 3;
constexpr int kDockLayer = 20;
constexpr int kNotificationLayer = 25;
constexpr int kPopUpMenuLayer = 101;
constexpr int kTooltipLayer = 200;

template <typename T>
struct XFreeDeleter {
    void operator()(T* pointer) const
    {
        if (pointer) {
            XFree(pointer);
        }
    }
};

struct ScreenResourcesDeleter {
    void operator()(XRRScreenResources* resources) const { XRRFreeScreenResources(resources); }
};
struct OutputInfoDeleter {
    void operator()(XRROutputInfo* info) const { XRRFreeOutputInfo(info); }
};
struct CrtcInfoDeleter {
    void operator()(XRRCrtcInfo* info) const { XRRFreeCrtcInfo(info); }
};

bool qtRunsOnX11()
{
    return QGuiApplication::instance() != nullptr
           && QGuiApplication::platformName() == QLatin1String("xcb");
}

// Whether Qt's screen shows the display as the server has it now: the same native origin (Qt
// keeps a screen's origin and scales only its size) and the same pixels. Qt may lag behind the
// server, or never hear of a change (monitors of one output rearranged): a screen it still has
// in the old place gives no frame.
bool agreesWithServer(const QScreen& screen, const QRect& native)
{
    const QRect logical = screen.geometry();
    const double ratio = screen.devicePixelRatio();
    return logical.topLeft() == native.topLeft()
           && std::lround(logical.width() * ratio) == native.width()
           && std::lround(logical.height() * ratio) == native.height();
}

// The QScreen Qt made for an output, while it agrees with the server: same connector name,
// else same top-left corner.
QScreen* qtScreenFor(const std::string& name, const QRect& native)
{
    if (!qtRunsOnX11()) {
        return nullptr;
    }
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* screen : screens) {
        if (screen->name().toStdString() == name) {
            return agreesWithServer(*screen, native) ? screen : nullptr;
        }
    }
    for (QScreen* screen : screens) {
        if (screen->geometry().topLeft() == native.topLeft()) {
            return agreesWithServer(*screen, native) ? screen : nullptr;
        }
    }
    return nullptr;
}

std::vector<std::uint8_t> outputEdid(Display* display, RROutput output)
{
    const Atom edidAtom = XInternAtom(display, RR_PROPERTY_RANDR_EDID, True);
    if (edidAtom == None) {
        return {};
    }
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    const int status = XRRGetOutputProperty(display, output, edidAtom, 0, 256, False, False,
                                            AnyPropertyType, &type, &format, &items, &remaining,
                                            &data);
    const std::unique_ptr<unsigned char, XFreeDeleter<unsigned char>> owned(data);
    if (status != Success || format != 8 || items == 0 || !data) {
        return {};
    }
    return {data, data + items};
}

// The work area of the current desktop, when the window manager publishes one.
std::optional<QRect> workArea(const X11Connection& connection)
{
    const auto desktop =
        connection.cardinals(connection.root(), "_NET_CURRENT_DESKTOP", XA_CARDINAL);
    const auto areas = connection.cardinals(connection.root(), "_NET_WORKAREA", XA_CARDINAL);
    if (!areas || areas->size() < 4) {
        return std::nullopt;
    }
    std::size_t index = desktop && !desktop->empty() ? (*desktop)[0] : 0;
    if ((index + 1) * 4 > areas->size()) {
        index = 0;
    }
    const auto* a = areas->data() + index * 4;
    return QRect(static_cast<int>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[2]),
                 static_cast<int>(a[3]));
}

// The heads Xinerama reports, in its order (the primary first), each place once. A head that
// holds another one whole is left out: a server whose user split one output into monitors
// also lists the output's own monitor when no monitor took it. Empty when Xinerama isn't
// active.
std::vector<QRect> xineramaHeads(Display* display)
{
    int eventBase = 0;
    int errorBase = 0;
    if (!XineramaQueryExtension(display, &eventBase, &errorBase) || !XineramaIsActive(display)) {
        return {};
    }
    int count = 0;
    const std::unique_ptr<XineramaScreenInfo, XFreeDeleter<XineramaScreenInfo>> heads(
        XineramaQueryScreens(display, &count));
    std::vector<QRect> all;
    for (int i = 0; heads && i < count; ++i) {
        const QRect head(heads.get()[i].x_org, heads.get()[i].y_org, heads.get()[i].width,
                         heads.get()[i].height);
        if (!head.isEmpty() && std::ranges::find(all, head) == all.end()) all.push_back(head);
    }
    std::vector<QRect> result;
    for (const QRect& head : all) {
        const bool holdsAnother = std::ranges::any_of(
            all, [&](const QRect& other) { return other != head && head.contains(other); });
        if (!holdsAnother) result.push_back(head);
    }
    return result;
}

std::string processName(std::int64_t pid)
{
    std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
    std::string name;
    std::getline(comm, name);
    return name;
}

int layerFor(const X11Connection& connection, Window window)
{
    int layer = 0;
    if (const auto types = connection.cardinals(window, "_NET_WM_WINDOW_TYPE", XA_ATOM)) {
        for (const unsigned long type : *types) {
            if (type == connection.atom("_NET_WM_WINDOW_TYPE_DOCK")) {
                layer = std::max(layer, kDockLayer);
            } else if (type == connection.atom("_NET_WM_WINDOW_TYPE_MENU")
                       || type == connection.atom("_NET_WM_WINDOW_TYPE_DROPDOWN_MENU")
                       || type == connection.atom("_NET_WM_WINDOW_TYPE_POPUP_MENU")) {
                layer = std::max(layer, kPopUpMenuLayer);
            } else if (type == connection.atom("_NET_WM_WINDOW_TYPE_NOTIFICATION")) {
                layer = std::max(layer, kNotificationLayer);
            } else if (type == connection.atom("_NET_WM_WINDOW_TYPE_TOOLTIP")) {
                layer = std::max(layer, kTooltipLayer);
            }
        }
    }
    if (layer == 0) {
        if (const auto states = connection.cardinals(window, "_NET_WM_STATE", XA_ATOM)) {
            if (std::ranges::find(*states, connection.atom("_NET_WM_STATE_ABOVE"))
                != states->end()) {
                layer = kFloatingLayer;
            }
        }
    }
    return layer;
}

bool isDesktopWindow(const X11Connection& connection, Window window)
{
    const auto types = connection.cardinals(window, "_NET_WM_WINDOW_TYPE", XA_ATOM);
    return types
           && std::ranges::find(*types, connection.atom("_NET_WM_WINDOW_TYPE_DESKTOP"))
                  != types->end();
}

// The application's name as the desktop shows it: its desktop entry's Name, else the class of
// WM_CLASS (the name X11 gives the application, "Kestrel Capture" for this program's windows,
// "XTerm"), else the process's own short name, which is only the executable's ("kestrelcapture").
std::string ownerNameFor(const X11Connection& connection, Window window, std::int64_t pid)
{
    std::vector<std::string> desktopIDs;
    for (const char* property : {"_GTK_APPLICATION_ID", "_KDE_NET_WM_DESKTOP_FILE"}) {
        if (auto id = connection.text(window, property)) {
            if (id->ends_with(".desktop")) id->resize(id->size() - 8);
            desktopIDs.push_back(std::move(*id));
        }
    }
    // WM_CLASS holds the instance name and then the class name, each NUL-terminated.
    std::vector<std::string> classes;
    if (const auto wmClass = connection.bytes(window, "WM_CLASS")) {
        const std::string both(wmClass->begin(), wmClass->end());
        if (const auto split = both.find('\0'); split != std::string::npos) {
            const std::string instance = both.substr(0, split);
            const std::string className(both.c_str() + std::min(split + 1, both.size()));
            classes = {className, instance};
        }
    }
    if (std::string name = desktopEntryName(desktopIDs, classes); !name.empty()) return name;
    if (!classes.empty() && !classes.front().empty()) return classes.front();
    return pid > 0 ? processName(pid) : std::string();
}

// One client window, or nothing when it isn't viewable or vanished while it was read.
std::optional<X11Window> readWindow(const X11Connection& connection, Window window,
                                    const std::vector<X11Display>& displays)
{
    Display* display = connection.display();
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes) || connection.checkErrors()
        || attributes.map_state != IsViewable || isDesktopWindow(connection, window)) {
        return std::nullopt;
    }
    int rootX = 0;
    int rootY = 0;
    Window child = None;
    if (!XTranslateCoordinates(display, window, connection.root(), 0, 0, &rootX, &rootY, &child)
        || connection.checkErrors()) {
        return std::nullopt;
    }
    QRect native(rootX, rootY, attributes.width, attributes.height);
    // _NET_FRAME_EXTENTS: left, right, top, bottom decorations around the client.
    if (const auto extents = connection.cardinals(window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
        extents && extents->size() == 4) {
        const auto e = [&](std::size_t i) { return static_cast<int>((*extents)[i]); };
        native.adjust(-e(0), -e(2), e(1), e(3));
    }

    X11Window result;
    WindowInfo& info = result.window.info;
    info.windowID = window;
    if (const auto pid = connection.cardinals(window, "_NET_WM_PID", XA_CARDINAL);
        pid && !pid->empty()) {
        info.ownerPID = static_cast<std::int64_t>((*pid)[0]);
    }
    if (auto title = connection.text(window, "_NET_WM_NAME")) {
        info.title = std::move(*title);
    } else if (auto legacy = connection.text(window, "WM_NAME")) {
        info.title = std::move(*legacy);
    }
    info.frame = X11Desktop::toLogical(native, displays);
    info.layer = layerFor(connection, window);
    if (const auto opacity = connection.cardinals(window, "_NET_WM_WINDOW_OPACITY", XA_CARDINAL);
        opacity && !opacity->empty()) {
        info.alpha = static_cast<double>((*opacity)[0] & 0xffffffffUL) / 0xffffffffUL;
    }
    result.window.ownerName = ownerNameFor(connection, window, info.ownerPID);
    result.native = native;
    return result;
}

std::vector<Window> children(const X11Connection& connection, Window window)
{
    Window root = None;
    Window parent = None;
    Window* list = nullptr;
    unsigned int count = 0;
    const Status status =
        XQueryTree(connection.display(), window, &root, &parent, &list, &count);
    std::vector<Window> result;
    if (status && list) {
        result.assign(list, list + count);
    }
    if (list) {
        XFree(list);
    }
    return result;
}

// The ancestor of a client that is a child of the root: the window manager's frame, or the
// client itself when nothing reparented it. None when the window is gone.
Window topLevelOf(const X11Connection& connection, Window window)
{
    Window current = window;
    for (;;) {
        Window root = None;
        Window parent = None;
        Window* list = nullptr;
        unsigned int count = 0;
        const Status status =
            XQueryTree(connection.display(), current, &root, &parent, &list, &count);
        if (list) {
            XFree(list);
        }
        if (!status || connection.checkErrors()) {
            return None;
        }
        if (parent == root || parent == None) {
            return current;
        }
        current = parent;
    }
}

}  // namespace

X11Desktop::X11Desktop(X11Connection& connection) : m_connection(connection) {}

QPointF X11Desktop::pointerLocation() const
{
    if (isDisplayLost()) return {};
    const auto guard = m_connection.lock();
    const X11Pointer pointer = queryPointer(m_connection.display(), m_connection.root());
    return toLogical(QRect(pointer.rootX, pointer.rootY, 1, 1), displays()).topLeft();
}

std::uint64_t X11Desktop::layoutStamp() const
{
    if (isDisplayLost()) return 0;
    const auto guard = m_connection.lock();
    Display* display = m_connection.display();
    int eventBase = 0;
    int errorBase = 0;
    std::uint64_t stamp = 0;
    if (XRRQueryExtension(display, &eventBase, &errorBase)) {
        const std::unique_ptr<XRRScreenResources, ScreenResourcesDeleter> resources(
            XRRGetScreenResourcesCurrent(display, m_connection.root()));
        if (resources) {
            stamp = static_cast<std::uint64_t>(resources->timestamp) << 32
                    | static_cast<std::uint32_t>(resources->configTimestamp);
        }
    }
    // Heads made of one output may change without RandR's times doing so.
    for (const QRect& head : xineramaHeads(display)) {
        for (const int value : {head.x(), head.y(), head.width(), head.height()}) {
            stamp = (stamp ^ static_cast<std::uint32_t>(value)) * 1099511628211ULL;
        }
    }
    return stamp;
}

std::vector<X11Display> X11Desktop::displays() const
{
    if (isDisplayLost()) return {};
    const auto guard = m_connection.lock();
    Display* display = m_connection.display();
    const std::optional<QRect> available = workArea(m_connection);
    // Where Qt runs on the same server its screens give the logical frames; otherwise the
    // frame is the display's pixels, and its visible part the window manager's work area.
    const auto place = [&](X11Display& entry) {
        Screen& screen = entry.screen;
        if (QScreen* qtScreen = qtScreenFor(screen.name, entry.native)) {
            screen.frame = QRectF(qtScreen->geometry());
            screen.visibleFrame = QRectF(qtScreen->availableGeometry());
            screen.scaleFactor = qtScreen->devicePixelRatio();
        } else {
            screen.frame = QRectF(entry.native);
            const QRect visible = available ? available->intersected(entry.native) : entry.native;
            screen.visibleFrame = QRectF(visible.isEmpty() ? entry.native : visible);
            screen.scaleFactor = 1;
        }
    };

    std::vector<X11Display> result;
    // The EDID of the one output when RandR lists only one: it names the heads split from it.
    std::vector<std::uint8_t> onlyEdid;
    int eventBase = 0;
    int errorBase = 0;
    const std::unique_ptr<XRRScreenResources, ScreenResourcesDeleter> resources(
        XRRQueryExtension(display, &eventBase, &errorBase)
            ? XRRGetScreenResourcesCurrent(display, m_connection.root())
            : nullptr);
    if (resources) {
        const RROutput primary = XRRGetOutputPrimary(display, m_connection.root());
        std::set<RRCrtc> usedCrtcs;
        std::set<std::uint32_t> usedIDs;
        for (int i = 0; i < resources->noutput; ++i) {
            const RROutput output = resources->outputs[i];
            const std::unique_ptr<XRROutputInfo, OutputInfoDeleter> info(
                XRRGetOutputInfo(display, resources.get(), output));
            if (!info || info->crtc == None || usedCrtcs.contains(info->crtc)) {
                continue;
            }
            const std::unique_ptr<XRRCrtcInfo, CrtcInfoDeleter> crtc(
                XRRGetCrtcInfo(display, resources.get(), info->crtc));
            if (!crtc || crtc->mode == None || crtc->width == 0 || crtc->height == 0) {
                continue;
            }
            usedCrtcs.insert(info->crtc);

            X11Display entry;
            entry.native = QRect(crtc->x, crtc->y, static_cast<int>(crtc->width),
                                 static_cast<int>(crtc->height));
            Screen& screen = entry.screen;
            screen.name.assign(info->name, static_cast<std::size_t>(info->nameLen));
            const std::vector<std::uint8_t> edid = outputEdid(display, output);
            onlyEdid = edid;
            screen.displayID = displayIDFor(edid, screen.name);
            // Two monitors of one model without serial numbers share an EDID; the connector
            // tells them apart, so no two displays ever share an identifier.
            if (usedIDs.contains(screen.displayID)) {
                std::vector<std::uint8_t> salted = edid;
                salted.insert(salted.end(), screen.name.begin(), screen.name.end());
                screen.displayID = displayIDFor(salted, screen.name);
            }
            usedIDs.insert(screen.displayID);
            place(entry);
            if (output == primary) {
                result.insert(result.begin(), std::move(entry));
            } else {
                result.push_back(std::move(entry));
            }
        }
    }
    if (result.size() > 1) return result;

    // One output (or none RandR knows) may still show as several heads: monitors the user
    // made of one output, a server that joins several screens, a remote desktop. Xinerama
    // lists them; each is a display of its own, named after the output and its number.
    const std::vector<QRect> heads = xineramaHeads(display);
    if (heads.size() < 2) return result;
    const std::string base = result.empty() ? std::string("XINERAMA") : result.front().screen.name;
    if (result.empty()) onlyEdid.clear();
    std::vector<X11Display> split;
    for (std::size_t i = 0; i < heads.size(); ++i) {
        X11Display entry;
        entry.native = heads[i];
        Screen& screen = entry.screen;
        screen.name = base + "-" + std::to_string(i + 1);
        std::vector<std::uint8_t> salted = onlyEdid;
        salted.insert(salted.end(), screen.name.begin(), screen.name.end());
        screen.displayID = displayIDFor(salted, screen.name);
        place(entry);
        split.push_back(std::move(entry));
    }
    return split;
}

std::vector<X11Window> X11Desktop::windows(const std::vector<X11Display>& displays) const
{
    if (isDisplayLost()) return {};
    const auto guard = m_connection.lock();
    const auto clients = m_connection.cardinals(
        m_connection.root(), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    if (!clients) {
        return {};
    }
    // Some window managers refresh the stacking list lazily, after a raise has long happened,
    // so the order comes from the server: each client's top-level frame among the root's
    // children, which XQueryTree lists bottom to top.
    const std::vector<Window> topLevels = children(m_connection, m_connection.root());
    struct Stacked {
        std::ptrdiff_t position;
        Window client;
        Window top;
    };
    std::vector<Stacked> stacked;
    for (const unsigned long client : *clients) {
        const Window top = topLevelOf(m_connection, client);
        const auto found = std::ranges::find(topLevels, top);
        if (top != None && found != topLevels.end()) {
            stacked.push_back({found - topLevels.begin(), client, top});
        }
    }
    std::ranges::stable_sort(stacked, std::greater<>(), &Stacked::position);

    std::vector<X11Window> result;
    for (const Stacked& entry : stacked) {
        if (auto window = readWindow(m_connection, entry.client, displays)) {
            window->topLevel = entry.top;
            result.push_back(std::move(*window));
        }
    }
    return result;
}

std::optional<unsigned long> X11Desktop::activeWindow() const
{
    const auto active =
        m_connection.cardinals(m_connection.root(), "_NET_ACTIVE_WINDOW", XA_WINDOW);
    if (!active || active->empty() || (*active)[0] == None) {
        return std::nullopt;
    }
    return (*active)[0];
}

std::optional<std::int64_t> X11Desktop::processID(unsigned long window) const
{
    const auto pid = m_connection.cardinals(window, "_NET_WM_PID", XA_CARDINAL);
    if (!pid || pid->empty() || (*pid)[0] == 0) {
        return std::nullopt;
    }
    return static_cast<std::int64_t>((*pid)[0]);
}

std::uint32_t X11Desktop::displayIDFor(std::span<const std::uint8_t> edid,
                                       std::string_view connector)
{
    constexpr std::uint32_t kOffset = 2166136261U;
    constexpr std::uint32_t kPrime = 16777619U;
    std::uint32_t hash = kOffset;
    const auto add = [&hash](std::uint8_t byte) {
        hash ^= byte;
        hash *= kPrime;
    };
    if (!edid.empty()) {
        std::ranges::for_each(edid, add);
    } else {
        // A leading marker keeps a connector name apart from an EDID of the same bytes.
        add(0xff);
        for (const char c : connector) {
            add(static_cast<std::uint8_t>(c));
        }
    }
    return hash == 0 ? 1 : hash;
}

const X11Display* X11Desktop::displayHolding(const QRect& native,
                                             const std::vector<X11Display>& displays)
{
    const X11Display* best = nullptr;
    long long bestArea = 0;
    for (const X11Display& display : displays) {
        const QRect overlap = display.native.intersected(native);
        const long long area = static_cast<long long>(overlap.width()) * overlap.height();
        if (area > bestArea) {
            best = &display;
            bestArea = area;
        }
    }
    return best;
}

QRectF X11Desktop::toLogical(const QRect& native, const std::vector<X11Display>& displays)
{
    const X11Display* best = displayHolding(native, displays);
    if (!best) {
        return QRectF(native);
    }
    const double scale = best->screen.scaleFactor > 0 ? best->screen.scaleFactor : 1;
    const QPointF origin = best->screen.frame.topLeft();
    return QRectF(origin.x() + (native.x() - best->native.x()) / scale,
                  origin.y() + (native.y() - best->native.y()) / scale, native.width() / scale,
                  native.height() / scale);
}

QRect X11Desktop::toNative(const QRectF& logical, const X11Display& display)
{
    const double scale = display.screen.scaleFactor > 0 ? display.screen.scaleFactor : 1;
    const QPointF offset = logical.topLeft() - display.screen.frame.topLeft();
    const auto x = display.native.x() + std::lround(offset.x() * scale);
    const auto y = display.native.y() + std::lround(offset.y() * scale);
    const auto width = std::max(1L, std::lround(logical.width() * scale));
    const auto height = std::max(1L, std::lround(logical.height() * scale));
    return QRect(static_cast<int>(x), static_cast<int>(y), static_cast<int>(width),
                 static_cast<int>(height));
}

}  // namespace platform
