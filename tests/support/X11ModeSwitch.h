// Switching Xvfb's first output to another mode through RandR, or splitting it into monitors,
// for tests of what follows a monitor change. Include after every Qt and GoogleTest header
// (Xlib's macros).
#pragma once

#include <string>
#include <vector>

#include <QRect>
#include <QSize>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

namespace x11_test {

// Switches Xvfb's output to another mode through RandR, as a monitor change would, and back.
class ModeSwitch {
public:
    ModeSwitch(Display* display, Window root, int width, int height)
        : m_display(display), m_root(root)
    {
        m_resources = XRRGetScreenResourcesCurrent(display, root);
        if (!m_resources || m_resources->noutput < 1 || m_resources->ncrtc < 1) {
            return;
        }
        m_output = m_resources->outputs[0];
        XRROutputInfo* output = XRRGetOutputInfo(display, m_resources, m_output);
        m_crtc = output->crtc;
        XRRFreeOutputInfo(output);
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display, m_resources, m_crtc);
        m_oldMode = crtc->mode;
        m_oldSize = QSize(static_cast<int>(crtc->width), static_cast<int>(crtc->height));
        m_rotation = crtc->rotation;
        XRRFreeCrtcInfo(crtc);

        std::string name = std::to_string(width) + "x" + std::to_string(height) + "_test";
        XRRModeInfo info{};
        info.width = static_cast<unsigned>(width);
        info.height = static_cast<unsigned>(height);
        info.dotClock = static_cast<unsigned long>(width) * height * 60;
        info.hTotal = static_cast<unsigned>(width);
        info.vTotal = static_cast<unsigned>(height);
        info.name = name.data();
        info.nameLength = static_cast<unsigned>(name.size());
        m_newMode = XRRCreateMode(display, root, &info);
        XRRAddOutputMode(display, m_output, m_newMode);
        m_switched = apply(m_newMode, QSize(width, height));
    }
    ~ModeSwitch()
    {
        if (m_switched) {
            apply(m_oldMode, m_oldSize);
        }
        if (m_newMode) {
            XRRDeleteOutputMode(m_display, m_output, m_newMode);
            XRRDestroyMode(m_display, m_newMode);
        }
        if (m_resources) {
            XRRFreeScreenResources(m_resources);
        }
        XSync(m_display, False);
    }
    [[nodiscard]] bool switched() const { return m_switched; }

private:
    bool apply(RRMode mode, QSize size)
    {
        // Grow the screen first when needed; shrink it only after the CRTC got smaller.
        const int screen = DefaultScreen(m_display);
        const QSize current(DisplayWidth(m_display, screen), DisplayHeight(m_display, screen));
        const QSize larger = current.expandedTo(size);
        XRRSetScreenSize(m_display, m_root, larger.width(), larger.height(),
                         DisplayWidthMM(m_display, screen), DisplayHeightMM(m_display, screen));
        RROutput output = m_output;
        const Status status = XRRSetCrtcConfig(m_display, m_resources, m_crtc, CurrentTime, 0, 0,
                                               mode, m_rotation, &output, 1);
        XRRSetScreenSize(m_display, m_root, size.width(), size.height(),
                         DisplayWidthMM(m_display, screen), DisplayHeightMM(m_display, screen));
        XSync(m_display, False);
        return status == RRSetConfigSuccess;
    }

    Display* m_display;
    Window m_root;
    XRRScreenResources* m_resources = nullptr;
    RROutput m_output = None;
    RRCrtc m_crtc = None;
    RRMode m_oldMode = None;
    RRMode m_newMode = None;
    Rotation m_rotation = RR_Rotate_0;
    QSize m_oldSize;
    bool m_switched = false;
};

// Splits the screen into RandR monitors, as a user does for one wide output shown on two
// monitors, or a remote desktop does: RandR keeps its one output, while Xinerama (and Qt)
// list the monitors. The first monitor holds the output, the others none. Taken away again at
// the end.
class MonitorSplit {
public:
    MonitorSplit(Display* display, Window root, const std::vector<QRect>& monitors)
        : m_display(display), m_root(root)
    {
        XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
        const RROutput output =
            resources && resources->noutput > 0 ? resources->outputs[0] : None;
        if (resources) XRRFreeScreenResources(resources);
        for (std::size_t i = 0; i < monitors.size(); ++i) {
            const bool holdsOutput = i == 0 && output != None;
            XRRMonitorInfo* monitor = XRRAllocateMonitor(display, holdsOutput ? 1 : 0);
            const std::string name = "KC-TEST-" + std::to_string(i + 1);
            monitor->name = XInternAtom(display, name.c_str(), False);
            monitor->primary = i == 0;
            monitor->x = monitors[i].x();
            monitor->y = monitors[i].y();
            monitor->width = monitors[i].width();
            monitor->height = monitors[i].height();
            monitor->mwidth = monitors[i].width() / 4;
            monitor->mheight = monitors[i].height() / 4;
            if (holdsOutput) monitor->outputs[0] = output;
            XRRSetMonitor(display, root, monitor);
            XRRFreeMonitors(monitor);
            m_names.push_back(XInternAtom(display, name.c_str(), False));
        }
        XSync(display, False);
    }
    ~MonitorSplit()
    {
        for (const Atom name : m_names) XRRDeleteMonitor(m_display, m_root, name);
        XSync(m_display, False);
    }
    MonitorSplit(const MonitorSplit&) = delete;
    MonitorSplit& operator=(const MonitorSplit&) = delete;

private:
    Display* m_display;
    Window m_root;
    std::vector<Atom> m_names;
};

}  // namespace x11_test
