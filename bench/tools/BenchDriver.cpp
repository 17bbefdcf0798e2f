// Runs the program's own PNG encoder, text recogniser and scroll stitcher on files given on the
// command line and prints one figure per line ("<figure> <value> <unit> <file>"), so the same
// files can be timed through another tool in the same run.
//
//   kc_bench_driver png [--runs N] [--level L --filter up|paeth|adaptive|...] [--keep OUT.png]
//                       PICTURE...                 our encoder (the capture's settings unless
//                                                  given), libpng's defaults, and Qt's writer;
//                                                  our file kept as OUT.png when asked
//   kc_bench_driver ocr [--runs N] [--expect WORDS.txt] [--text-out READ.txt] PICTURE...
//                                                  recognition time, and the share of the
//                                                  expected words found when given; the text
//                                                  the user gets (guessed words left out)
//                                                  written to READ.txt when asked
//   kc_bench_driver stitch [--hint ROWS] FRAME...  the frames stitched in order: time, rows
//   kc_bench_driver pictures FOLDER               writes the two test pictures the PNG figures
//                                                  were taken on: "interface-4k.png" (windows,
//                                                  lists and anti-aliased text drawn with the
//                                                  system's fonts) and "photo-4k.png" (smooth
//                                                  shading under sensor-like noise), and
//                                                  "interface-text.png" with the words on it
//                                                  in "interface-text.txt" (the text figures),
//                                                  and the same for a settings window's page,
//                                                  "interface-settings.png"
//   kc_bench_driver grab [--runs N] DISPLAY-NAME   the first display grabbed whole, each
//                                                  picture held until the next (as the
//                                                  clipboard holds it), beside a bare XShm
//                                                  grab into a segment made once
//
// Times are the median of the runs, in milliseconds.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <QBuffer>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>
#include <QRandomGenerator>
#include <QImage>
#include <QImageWriter>

#include <png.h>

#include "capture/ScrollStitcher.h"
#include "capture/StillCapturer.h"
#include "platform/PngEncoder.h"
#include "platform/linux/TesseractTextRecognizer.h"
#include "platform/linux/X11Connection.h"
#include "platform/linux/X11ScreenSource.h"
#include "support/SettingsPagePicture.h"

#include <sys/ipc.h>
#include <sys/shm.h>

// Xlib's macros last.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Arguments {
    std::string command;
    int runs = 5;
    int hint = 0;
    std::string expect;
    std::string keep;     // where our PNG file is written, when given
    std::string textOut;  // where the read text is written, when given
    // Our encoder at these settings instead of the capture's, when a level is given.
    int level = -1;
    platform::PngFilter filter = platform::PngFilter::adaptive;
    std::vector<std::string> files;
};

platform::PngFilter filterNamed(const std::string& name) {
    using platform::PngFilter;
    if (name == "none") return PngFilter::none;
    if (name == "sub") return PngFilter::sub;
    if (name == "up") return PngFilter::up;
    if (name == "average") return PngFilter::average;
    if (name == "paeth") return PngFilter::paeth;
    return PngFilter::adaptive;
}

// The process's CPU time so far (every thread's), in milliseconds.
double cpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The CPU time of the last medianMilliseconds() call's median run: on a busy machine it shows
// the work done apart from the waits for a core.
double lastMedianCpuMilliseconds = 0;

double medianMilliseconds(int runs, const std::function<void()>& work) {
    std::vector<std::pair<double, double>> times;  // wall, CPU
    for (int i = 0; i < std::max(1, runs); ++i) {
        const auto start = Clock::now();
        const double cpuStart = cpuMilliseconds();
        work();
        times.emplace_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count(),
                           cpuMilliseconds() - cpuStart);
    }
    std::ranges::sort(times);
    lastMedianCpuMilliseconds = times[times.size() / 2].second;
    return times[times.size() / 2].first;
}

void figure(const std::string& name, double value, const char* unit, const std::string& file) {
    std::printf("%s %.3f %s %s\n", name.c_str(), value, unit, file.c_str());
    std::fflush(stdout);
}

// libpng with every setting left at its default (zlib level 6, all five filters), as a
// program that just calls it would write the file: RGB for an opaque picture.
std::string encodeWithLibpngDefaults(const QImage& picture) {
    const bool alpha = picture.hasAlphaChannel();
    const QImage rows = picture.convertToFormat(alpha ? QImage::Format_RGBA8888
                                                      : QImage::Format_RGB888);
    std::string bytes;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &bytes,
        [](png_structp p, png_bytep data, std::size_t length) {
            static_cast<std::string*>(png_get_io_ptr(p))
                ->append(reinterpret_cast<const char*>(data), length);
        },
        [](png_structp) {});
    png_set_IHDR(png, info, static_cast<png_uint_32>(rows.width()),
                 static_cast<png_uint_32>(rows.height()), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < rows.height(); ++y) {
        png_write_row(png, rows.constScanLine(y));
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return bytes;
}

QImage load(const std::string& file) {
    QImage picture(QString::fromStdString(file));
    if (picture.isNull()) {
        std::fprintf(stderr, "can't read %s\n", file.c_str());
    }
    return picture;
}

// Pixel for pixel: a picture read from a file with a colour space (a screenshot tool's gAMA and
// cHRM chunks) compares unequal as a QImage to the same pixels without one.
bool samePixels(const std::string& png, const QImage& original) {
    QImage decoded;
    decoded.loadFromData(reinterpret_cast<const uchar*>(png.data()),
                         static_cast<int>(png.size()), "PNG");
    const QImage a = decoded.convertToFormat(QImage::Format_ARGB32);
    const QImage b = original.convertToFormat(QImage::Format_ARGB32);
    if (a.size() != b.size()) return false;
    for (int y = 0; y < a.height(); ++y) {
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), std::size_t(a.width()) * 4) != 0) {
            return false;
        }
    }
    return true;
}

int runPng(const Arguments& arguments) {
    for (const std::string& file : arguments.files) {
        // As a grab gives it: ARGB32, opaque.
        const QImage picture = load(file).convertToFormat(QImage::Format_ARGB32);
        if (picture.isNull()) return 1;
        QByteArray ours;
        const double oursTime = medianMilliseconds(arguments.runs, [&] {
            if (arguments.level < 0) {
                ours = capture::ScreenshotCapturer::encodePNG(picture, 1);
                return;
            }
            const auto bytes = platform::encodePng(
                picture, {.compressionLevel = arguments.level, .filter = arguments.filter});
            ours = bytes ? QByteArray::fromStdString(*bytes) : QByteArray();
        });
        const double oursCpu = lastMedianCpuMilliseconds;
        std::string reference;
        const double referenceTime = medianMilliseconds(
            arguments.runs, [&] { reference = encodeWithLibpngDefaults(picture); });
        const double referenceCpu = lastMedianCpuMilliseconds;
        QByteArray qt;
        const double qtTime = medianMilliseconds(arguments.runs, [&] {
            qt.clear();
            QBuffer buffer(&qt);
            buffer.open(QIODevice::WriteOnly);
            QImageWriter(&buffer, "PNG").write(picture);
        });
        figure("png.ours.time", oursTime, "ms", file);
        figure("png.ours.cpu_time", oursCpu, "ms", file);
        figure("png.libpng_default.cpu_time", referenceCpu, "ms", file);
        figure("png.ours.bytes", static_cast<double>(ours.size()), "B", file);
        figure("png.libpng_default.time", referenceTime, "ms", file);
        figure("png.libpng_default.bytes", static_cast<double>(reference.size()), "B", file);
        figure("png.qt.time", qtTime, "ms", file);
        figure("png.qt.bytes", static_cast<double>(qt.size()), "B", file);
        figure("png.ours.time_ratio", oursTime / referenceTime, "x", file);
        figure("png.ours.size_ratio",
               static_cast<double>(ours.size()) / static_cast<double>(reference.size()), "x",
               file);
        figure("png.ours.same_pixels", samePixels(ours.toStdString(), picture) ? 1 : 0, "bool",
               file);
        if (!arguments.keep.empty()) {
            QFile out(QString::fromStdString(arguments.keep));
            if (!out.open(QIODevice::WriteOnly) || out.write(ours) != ours.size()) return 1;
        }
    }
    return 0;
}

std::vector<std::string> words(const std::string& text) {
    std::vector<std::string> result;
    std::istringstream in(text);
    for (std::string word; in >> word;) result.push_back(word);
    return result;
}

// The share of `expected` found in `read`, each word counted as often as it occurs.
double wordShare(const std::vector<std::string>& expected, const std::vector<std::string>& read) {
    if (expected.empty()) return 1;
    std::map<std::string, int> available;
    for (const std::string& word : read) ++available[word];
    int found = 0;
    for (const std::string& word : expected) {
        if (available[word] > 0) {
            --available[word];
            ++found;
        }
    }
    return static_cast<double>(found) / static_cast<double>(expected.size());
}

int runOcr(const Arguments& arguments) {
    std::vector<std::string> expected;
    if (!arguments.expect.empty()) {
        std::ifstream in(arguments.expect);
        expected = words(std::string(std::istreambuf_iterator<char>(in), {}));
    }
    platform::TesseractTextRecognizer recognizer;
    for (const std::string& file : arguments.files) {
        const QImage picture = load(file);
        if (picture.isNull()) return 1;
        // The engine loads on first use: that first read is timed apart.
        const auto start = Clock::now();
        auto first = recognizer.recognize(picture);
        figure("ocr.first.time",
               std::chrono::duration<double, std::milli>(Clock::now() - start).count(), "ms",
               file);
        platform::TextRecognizer::Result result = first;
        const double time = medianMilliseconds(arguments.runs,
                                               [&] { result = recognizer.recognize(picture); });
        if (!result) {
            std::fprintf(stderr, "%s: %s\n", file.c_str(),
                         std::string(platform::describe(result.error())).c_str());
            return 1;
        }
        std::string text;
        for (const auto& line : result->lines) text += line.text + "\n";
        if (!arguments.textOut.empty()) {
            std::ofstream out(arguments.textOut);
            for (const auto& line : result->lines) {
                if (const auto kept = platform::withoutGuesses(line)) out << kept->text << "\n";
            }
        }
        figure("ocr.time", time, "ms", file);
        figure("ocr.cpu_time", lastMedianCpuMilliseconds, "ms", file);
        figure("ocr.words", static_cast<double>(words(text).size()), "words", file);
        if (!expected.empty()) {
            figure("ocr.word_share", wordShare(expected, words(text)), "fraction", file);
        }
    }
    return 0;
}

int runStitch(const Arguments& arguments) {
    std::vector<QImage> frames;
    for (const std::string& file : arguments.files) {
        frames.push_back(load(file).convertToFormat(QImage::Format_RGB32));
        if (frames.back().isNull()) return 1;
    }
    if (frames.size() < 2) {
        std::fprintf(stderr, "stitch needs two frames or more\n");
        return 2;
    }
    int rows = 0;
    int lost = 0;
    const double time = medianMilliseconds(arguments.runs, [&] {
        auto stitcher = capture::ScrollStitcher::create(frames.front(), 0);
        lost = 0;
        for (std::size_t i = 1; stitcher && i < frames.size(); ++i) {
            const auto step = stitcher->add(frames[i], arguments.hint, false);
            if (step.kind == capture::ScrollStitchStep::Kind::lost) ++lost;
        }
        rows = stitcher ? stitcher->height() : 0;
    });
    const std::string label = arguments.files.front() + " (+" +
                              std::to_string(frames.size() - 1) + " frames)";
    figure("stitch.time", time, "ms", label);
    figure("stitch.rows", rows, "rows", label);
    figure("stitch.lost_frames", lost, "frames", label);
    return 0;
}

// The reference: one segment the size of the root window, made once, grabbed into again and
// again, the pixels left where the server put them.
double bareShmGrab(int runs, const std::string& name) {
    Display* display = XOpenDisplay(name.empty() ? nullptr : name.c_str());
    if (!display) return -1;
    const Window root = DefaultRootWindow(display);
    XWindowAttributes attributes{};
    XGetWindowAttributes(display, root, &attributes);
    XShmSegmentInfo info{};
    XImage* image = XShmCreateImage(display, attributes.visual, attributes.depth, ZPixmap,
                                    nullptr, &info, attributes.width, attributes.height);
    info.shmid = shmget(IPC_PRIVATE, std::size_t(image->bytes_per_line) * image->height,
                        IPC_CREAT | 0600);
    info.shmaddr = image->data = static_cast<char*>(shmat(info.shmid, nullptr, 0));
    info.readOnly = False;
    XShmAttach(display, &info);
    XSync(display, False);
    shmctl(info.shmid, IPC_RMID, nullptr);
    XShmGetImage(display, root, image, 0, 0, AllPlanes);  // the pages touched once
    const double time = medianMilliseconds(
        runs, [&] { XShmGetImage(display, root, image, 0, 0, AllPlanes); });
    XShmDetach(display, &info);
    XSync(display, False);
    image->data = nullptr;
    XDestroyImage(image);
    shmdt(info.shmaddr);
    XCloseDisplay(display);
    return time;
}

int runGrab(const Arguments& arguments) {
    const std::string& name = arguments.files.front();
    std::shared_ptr<platform::X11Connection> connection = platform::X11Connection::open(name);
    if (!connection) {
        std::fprintf(stderr, "no X server at %s\n", name.c_str());
        return 1;
    }
    platform::X11ScreenSource source(connection);
    const auto displays = source.displays();
    if (displays.empty()) return 1;
    const std::uint32_t id = displays.front().displayID;
    QImage held;
    const auto first = Clock::now();
    held = source.grabDisplay(id).value_or(QImage());
    figure("grab.first.time",
           std::chrono::duration<double, std::milli>(Clock::now() - first).count(), "ms", name);
    const double ours = medianMilliseconds(arguments.runs, [&] {
        QImage next = source.grabDisplay(id).value_or(QImage());
        held = std::move(next);
    });
    const double reference = bareShmGrab(arguments.runs, name);
    const std::string label = name + " " + std::to_string(held.width()) + "x" +
                              std::to_string(held.height());
    figure("grab.ours.time", ours, "ms", label);
    figure("grab.bare_shm.time", reference, "ms", label);
    figure("grab.ours.time_ratio", ours / reference, "x", label);
    return 0;
}

QImage interfacePicture() {
    QImage picture(3840, 2160, QImage::Format_ARGB32);
    picture.fill(QColor(36, 40, 48));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QRandomGenerator random(7);
    const QStringList words = {"capture", "history", "window", "settings", "display", "record",
                               "library", "export", "folder", "preview", "annotate", "share",
                               "clipboard", "shortcut", "timer", "scrolling", "text", "area"};
    const QRect windows[] = {{80, 60, 1900, 1300}, {1700, 240, 2000, 1500}, {300, 1200, 1600, 900}};
    for (const QRect& frame : windows) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 0, 0, 90));
        painter.drawRoundedRect(frame.translated(0, 12), 20, 20);
        painter.setBrush(QColor(250, 250, 252));
        painter.drawRoundedRect(frame, 20, 20);
        painter.setBrush(QColor(232, 234, 238));
        painter.drawRect(QRect(frame.left(), frame.top() + 20, frame.width(), 70));
        painter.drawRect(QRect(frame.left(), frame.top() + 90, 420, frame.height() - 110));
        for (int i = 0; i < 3; ++i) {
            painter.setBrush(QColor::fromHsv(i * 40, 180, 230));
            painter.drawEllipse(QPoint(frame.left() + 40 + i * 44, frame.top() + 50), 14, 14);
        }
        QFont font("Inter");
        font.setPixelSize(28);
        painter.setFont(font);
        for (int y = frame.top() + 140; y < frame.bottom() - 40; y += 46) {
            painter.setPen(QColor(60, 64, 72));
            painter.drawText(frame.left() + 40, y, words[random.bounded(words.size())]);
            QString line;
            while (line.size() < frame.width() / 22) line += words[random.bounded(words.size())] + " ";
            painter.setPen(QColor(30, 30, 34));
            painter.drawText(QRect(frame.left() + 460, y - 32, frame.width() - 500, 44),
                             Qt::AlignLeft | Qt::AlignVCenter, line);
            if (random.bounded(7) == 0) {
                painter.setPen(Qt::NoPen);
                painter.setBrush(QColor(0, 122, 255, 40));
                painter.drawRoundedRect(QRect(frame.left() + 450, y - 36, frame.width() - 480, 48), 8, 8);
            }
        }
    }
    return picture;
}

// An 1100×700 area of an interface at its usual text sizes (a title, a sidebar of labels, rows
// of sentences in two columns), and the words drawn on it, in order.
QImage textPicture(QStringList& drawn) {
    QImage picture(1100, 700, QImage::Format_ARGB32);
    picture.fill(QColor(250, 250, 252));
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QRandomGenerator random(23);
    const QStringList vocabulary = {
        "capture", "history",  "window",  "settings", "display",   "record",  "library",
        "export",  "folder",   "preview", "annotate", "share",     "timer",   "scrolling",
        "text",    "area",     "picture", "moment",   "keyboard",  "pointer", "camera",
        "sound",   "upload",   "address", "printer",  "schedule",  "report",  "invoice",
        "account", "balance",  "message", "contact",  "calendar",  "project", "document",
        "network", "security", "profile", "summary",  "download",  "storage", "language"};
    const auto sentence = [&](int count) {
        QStringList line;
        for (int i = 0; i < count; ++i) line << vocabulary[random.bounded(vocabulary.size())];
        drawn << line;
        return line.join(' ');
    };
    painter.fillRect(QRect(0, 0, 1100, 44), QColor(232, 234, 238));
    painter.fillRect(QRect(0, 44, 220, 656), QColor(240, 241, 244));
    QFont title("DejaVu Sans");
    title.setPixelSize(17);
    title.setBold(true);
    painter.setFont(title);
    painter.setPen(QColor(30, 30, 34));
    painter.drawText(QRect(16, 0, 600, 44), Qt::AlignVCenter, sentence(3));
    QFont body("DejaVu Sans");
    body.setPixelSize(13);
    painter.setFont(body);
    for (int y = 64; y < 680; y += 30) {
        painter.setPen(QColor(60, 64, 72));
        painter.drawText(QRect(20, y, 190, 20), Qt::AlignVCenter, sentence(1));
    }
    for (int column = 0; column < 2; ++column) {
        const int left = 244 + column * 430;
        for (int y = 64; y < 680; y += 22) {
            if (random.bounded(9) == 0) y += 14;  // a paragraph break
            if (y >= 680) break;
            painter.setPen(QColor(30, 30, 34));
            painter.drawText(QRect(left, y, 410, 18), Qt::AlignVCenter, sentence(5));
        }
    }
    return picture;
}

QImage photoPicture() {
    QImage picture(3840, 2160, QImage::Format_ARGB32);
    QRandomGenerator random(11);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x) {
            const double u = x / 3840.0;
            const double v = y / 2160.0;
            const double sky = 0.5 + 0.5 * std::sin(u * 5.1 + std::sin(v * 7.3) * 1.7);
            const double hill = 0.5 + 0.5 * std::sin(u * 13.7 + v * 3.1) * std::cos(v * 9.9 - u * 2.3);
            const int noise = static_cast<int>(random.bounded(13)) - 6;
            const auto channel = [noise](double value) {
                return std::clamp(static_cast<int>(value * 255) + noise, 0, 255);
            };
            row[x] = qRgb(channel(0.25 + 0.5 * sky * (1 - v)), channel(0.35 + 0.4 * hill * v),
                          channel(0.55 + 0.4 * sky - 0.3 * v));
        }
    }
    return picture;
}

int runPictures(const Arguments& arguments) {
    const QString folder = QString::fromStdString(arguments.files.front());
    QStringList drawn;
    const bool written = interfacePicture().save(folder + "/interface-4k.png") &&
                         photoPicture().save(folder + "/photo-4k.png") &&
                         textPicture(drawn).save(folder + "/interface-text.png");
    QFile words(folder + "/interface-text.txt");
    if (!written || !words.open(QIODevice::WriteOnly)) return 1;
    words.write((drawn.join(' ') + '\n').toUtf8());
    const bench_support::SettingsPage settings = bench_support::settingsPage();
    QFile settingsWords(folder + "/interface-settings.txt");
    if (!settings.image.save(folder + "/interface-settings.png") ||
        !settingsWords.open(QIODevice::WriteOnly)) {
        return 1;
    }
    for (const std::string& word : settings.words) settingsWords.write((word + ' ').c_str());
    return 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: kc_bench_driver png [--runs N] [--keep OUT.png] PICTURE...\n"
                 "       kc_bench_driver ocr [--runs N] [--expect WORDS.txt] [--text-out READ.txt]"
                 " PICTURE...\n"
                 "       kc_bench_driver stitch [--runs N] [--hint ROWS] FRAME...\n"
                 "       kc_bench_driver grab [--runs N] DISPLAY-NAME\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // Fonts need a GUI application; it runs offscreen unless told otherwise.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    if (argc < 3) return usage();
    Arguments arguments;
    arguments.command = argv[1];
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        if ((argument == "--runs" || argument == "--hint" || argument == "--expect" ||
             argument == "--level" || argument == "--filter" || argument == "--keep" ||
             argument == "--text-out") &&
            i + 1 < argc) {
            const std::string value = argv[++i];
            if (argument == "--runs") arguments.runs = std::atoi(value.c_str());
            else if (argument == "--hint") arguments.hint = std::atoi(value.c_str());
            else if (argument == "--level") arguments.level = std::atoi(value.c_str());
            else if (argument == "--filter") arguments.filter = filterNamed(value);
            else if (argument == "--keep") arguments.keep = value;
            else if (argument == "--text-out") arguments.textOut = value;
            else arguments.expect = value;
        } else {
            arguments.files.push_back(argument);
        }
    }
    if (arguments.files.empty()) return usage();
    if (arguments.command == "png") return runPng(arguments);
    if (arguments.command == "ocr") return runOcr(arguments);
    if (arguments.command == "stitch") return runStitch(arguments);
    if (arguments.command == "grab") return runGrab(arguments);
    if (arguments.command == "pictures") return runPictures(arguments);
    return usage();
}
