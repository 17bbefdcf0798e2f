// Prints the X server's current cursor as "WIDTH HEIGHT XHOT YHOT CHECKSUM NAME" (NAME "-"
// when the cursor has none), for the canvas road through the real program.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <cstdint>
#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    int event = 0;
    int error = 0;
    if (!XFixesQueryExtension(display, &event, &error)) return 1;
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image) return 1;
    std::uint64_t sum = 1469598103934665603ULL;
    for (int i = 0; i < image->width * image->height; ++i) {
        sum = (sum ^ static_cast<std::uint32_t>(image->pixels[i])) * 1099511628211ULL;
    }
    std::printf("%d %d %d %d %016llx %s\n", image->width, image->height, image->xhot, image->yhot,
                static_cast<unsigned long long>(sum),
                image->name && image->name[0] ? image->name : "-");
    XFree(image);
    XCloseDisplay(display);
    return 0;
}
