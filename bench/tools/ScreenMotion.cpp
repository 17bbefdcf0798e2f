// A screen whose whole picture changes every frame, for timing a live recording, and the
// counter of what a recorded movie kept of it.
//
//   kc_screen_motion show [--fps F] [--seconds S]
//        draws on the root window of $DISPLAY, F times a second (59 unless given) for S seconds
//        (until killed unless given): a desktop-like picture moved by a few pixels each frame,
//        with the frame's number in a strip of blocks at kStripX, kStripY. Prints
//        "motion.shown <frames> frames <seconds> s" when it ends.
//   kc_screen_motion count
//        reads the strip of every frame of a movie from standard input, grey, kStripWidth x
//        kStripHeight bytes a frame (ffmpeg -i MOVIE -vf crop=720:40:40:300,format=gray -f
//        rawvideo -), and prints "motion.kept <distinct> frames <first>-<last>": how many
//        distinct frame numbers the movie holds, and the range they span (what was shown
//        while it recorded). Numbers ten seconds away from all others are misreads, left out.
#include <sys/ipc.h>
#include <sys/shm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

// Xlib's macros last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace {

constexpr int kBits = 16;
constexpr int kBlock = 40;
// A white and a black block to measure against, then the number's bits, most significant first.
constexpr int kStripWidth = (kBits + 2) * kBlock;
constexpr int kStripHeight = kBlock;
constexpr int kStripX = 40;
constexpr int kStripY = 300;
// How far the picture travels before it repeats; it moves (7, 3) pixels a frame.
constexpr int kTravel = 512;

// Windows, lists and lines of text, drawn once and larger than the screen.
QImage desktopPicture(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(QColor(38, 52, 71));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QRandomGenerator random(59);
    QFont font("DejaVu Sans");
    font.setPixelSize(13);
    painter.setFont(font);
    for (int i = 0; i < 40; ++i) {
        const QRect window(random.bounded(width - 200), random.bounded(height - 150),
                           200 + random.bounded(700), 150 + random.bounded(500));
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor::fromHsv(random.bounded(360), 20 + random.bounded(60), 235));
        painter.drawRoundedRect(window, 8, 8);
        painter.setBrush(QColor::fromHsv(random.bounded(360), 120, 180));
        painter.drawRoundedRect(QRect(window.topLeft(), QSize(window.width(), 28)), 8, 8);
        painter.setPen(QColor(30, 30, 30));
        for (int y = window.top() + 46; y < window.bottom() - 10; y += 18) {
            QString line;
            const int words = 2 + random.bounded(9);
            for (int w = 0; w < words; ++w) {
                const int letters = 2 + random.bounded(8);
                for (int l = 0; l < letters; ++l) line += QChar('a' + random.bounded(26));
                line += ' ';
            }
            painter.drawText(window.left() + 12, y, line);
        }
    }
    return picture;
}

int show(double fps, double seconds)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display || !XShmQueryExtension(display)) {
        std::fprintf(stderr, "no X display with shared memory\n");
        return 1;
    }
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    const int width = attributes.width;
    const int height = attributes.height;
    const QImage picture = desktopPicture(width + kTravel, height + kTravel);

    XShmSegmentInfo info{};
    XImage* image = XShmCreateImage(display, attributes.visual, unsigned(attributes.depth), ZPixmap,
                                    nullptr, &info, unsigned(picture.width()),
                                    unsigned(picture.height()));
    if (!image || image->bits_per_pixel != 32) {
        std::fprintf(stderr, "the screen is not 32 bits a pixel\n");
        return 1;
    }
    info.shmid = shmget(IPC_PRIVATE, std::size_t(image->bytes_per_line) * image->height, IPC_CREAT | 0600);
    info.shmaddr = image->data = static_cast<char*>(shmat(info.shmid, nullptr, 0));
    info.readOnly = True;
    XShmAttach(display, &info);
    XSync(display, False);
    shmctl(info.shmid, IPC_RMID, nullptr);
    for (int y = 0; y < picture.height(); ++y)
        std::memcpy(image->data + std::ptrdiff_t(y) * image->bytes_per_line, picture.constScanLine(y),
                    std::size_t(picture.width()) * 4);

    GC gc = XCreateGC(display, root, 0, nullptr);
    const unsigned long white = WhitePixel(display, DefaultScreen(display));
    const unsigned long black = BlackPixel(display, DefaultScreen(display));
    using Clock = std::chrono::steady_clock;
    const auto interval = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / fps));
    const auto start = Clock::now();
    auto next = start;
    long frame = 0;
    while (seconds <= 0 || Clock::now() - start < std::chrono::duration<double>(seconds)) {
        const int x = int(frame * 7 % kTravel);
        const int y = int(frame * 3 % kTravel);
        XShmPutImage(display, root, gc, image, x, y, 0, 0, unsigned(width), unsigned(height), False);
        const unsigned number = unsigned(frame) & ((1u << kBits) - 1);
        for (int bit = -2; bit < kBits; ++bit) {
            const bool on = bit == -2 || (bit >= 0 && (number >> (kBits - 1 - bit) & 1u));
            XSetForeground(display, gc, on ? white : black);
            XFillRectangle(display, root, gc, kStripX + (bit + 2) * kBlock, kStripY, kBlock, kBlock);
        }
        XSync(display, False);
        ++frame;
        next += interval;
        std::this_thread::sleep_until(next);
        if (Clock::now() > next + interval) next = Clock::now();  // fell behind: don't race to catch up
    }
    const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    std::printf("motion.shown %ld frames %.2f s\n", frame, elapsed);
    XShmDetach(display, &info);
    XCloseDisplay(display);
    return 0;
}

int count()
{
    std::vector<unsigned char> strip(std::size_t(kStripWidth) * kStripHeight);
    std::set<unsigned> numbers;
    long frames = 0;
    long unreadable = 0;
    const auto level = [&](int block) {
        // The middle of a block, away from its blurred edges.
        long sum = 0;
        for (int y = kBlock / 4; y < kBlock * 3 / 4; ++y)
            for (int x = kBlock / 4; x < kBlock * 3 / 4; ++x)
                sum += strip[std::size_t(y) * kStripWidth + std::size_t(block * kBlock + x)];
        return double(sum) / (kBlock * kBlock / 4);
    };
    while (std::fread(strip.data(), 1, strip.size(), stdin) == strip.size()) {
        ++frames;
        const double white = level(0);
        const double black = level(1);
        if (white - black < 64) {
            ++unreadable;
            continue;
        }
        const double threshold = (white + black) / 2;
        unsigned number = 0;
        for (int bit = 0; bit < kBits; ++bit) number = number << 1 | (level(bit + 2) > threshold ? 1u : 0u);
        numbers.insert(number);
    }
    // A misread high bit puts a number far from the others: the numbers are split where ten
    // seconds pass without one, and the largest group is what the movie kept.
    std::set<unsigned> kept;
    std::set<unsigned> group;
    for (const unsigned number : numbers) {
        if (!group.empty() && number > *group.rbegin() + 600) group.clear();
        group.insert(number);
        if (group.size() > kept.size()) kept = group;
    }
    unreadable += long(numbers.size() - kept.size());
    numbers = kept;
    if (numbers.empty()) {
        std::printf("motion.kept 0 frames (%ld read, %ld unreadable)\n", frames, unreadable);
        return 1;
    }
    std::printf("motion.kept %zu frames %u-%u (%ld read, %ld unreadable)\n", numbers.size(),
                *numbers.begin(), *numbers.rbegin(), frames, unreadable);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    double fps = 59;
    double seconds = 0;
    for (int i = 2; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--fps") fps = std::stod(argv[i + 1]);
        else if (option == "--seconds") seconds = std::stod(argv[i + 1]);
    }
    if (command == "show") {
        QGuiApplication application(argc, argv);  // fonts for the picture
        return show(fps, seconds);
    }
    if (command == "count") return count();
    std::fprintf(stderr, "usage: kc_screen_motion show [--fps F] [--seconds S] | count\n");
    return 2;
}
