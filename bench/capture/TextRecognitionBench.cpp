// Reading the text of a 1100 × 700 area of an application window in-process, on one core: a
// title bar, a sidebar list, a paragraph and a row of buttons in 12 to 14 px interface fonts,
// dark on light grey. The words drawn are known, so the share of them read back exactly is
// reported next to the time a recognition takes. The engine is loaded before timing starts.
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <QColor>
#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QStringList>
#include <benchmark/benchmark.h>

#include "platform/linux/TesseractTextRecognizer.h"

namespace {

constexpr int kWidth = 1100;
constexpr int kHeight = 700;

QGuiApplication& application() {
    static int argc = 1;
    static char name[] = "kc_capture_bench";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* app = [] {
        // Another benchmark in this executable may have made one already.
        if (auto* existing = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            return existing;
        }
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QGuiApplication(argc, argv);  // never destroyed: Qt's caches outlive main
    }();
    return *app;
}

// The engine parallelises some layers with OpenMP, whose runtime fixes its thread count from
// the environment when it loads, before any code here runs, and offers no process-wide way to
// lower it afterwards. So the executable starts itself again, once, with the limit set; the
// other benchmarks in it don't use OpenMP and are unaffected.
const bool engineOnOneCore = [] {
    if (std::getenv("OMP_THREAD_LIMIT")) return true;
    std::ifstream cmdline("/proc/self/cmdline", std::ios::binary);
    const std::string all{std::istreambuf_iterator<char>(cmdline), {}};
    std::vector<std::string> args;
    for (std::size_t start = 0; start < all.size();) {
        const std::size_t end = all.find('\0', start);
        args.push_back(all.substr(start, end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    if (args.empty()) return false;
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    setenv("OMP_THREAD_LIMIT", "1", 1);
    execv("/proc/self/exe", argv.data());
    unsetenv("OMP_THREAD_LIMIT");  // exec failed: carry on, the engine may use more cores
    return false;
}();

QFont font(const char* family, int pixels, bool bold = false) {
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

void addWords(std::vector<std::string>& words, const QString& text) {
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        words.push_back(word.toStdString());
    }
}

struct Page {
    QImage image;
    std::vector<std::string> words;  // every word drawn, repeats included
};

Page makePage() {
    application();
    Page page{QImage(kWidth, kHeight, QImage::Format_RGB32), {}};
    page.image.fill(QColor(0xEC, 0xEC, 0xEC));
    QPainter p(&page.image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x22, 0x22, 0x22);

    // Title bar.
    p.fillRect(0, 0, kWidth, 34, QColor(0xDA, 0xDA, 0xDA));
    const QString title = QStringLiteral("Kestrel Capture Project Settings");
    p.setPen(ink);
    p.setFont(font("Inter", 14, true));
    p.drawText(QRect(0, 0, kWidth, 34), Qt::AlignCenter, title);
    addWords(page.words, title);

    // Sidebar list.
    p.fillRect(0, 34, 210, kHeight - 34, QColor(0xE2, 0xE2, 0xE2));
    const QStringList labels = {
        QStringLiteral("General"),  QStringLiteral("Shortcuts"), QStringLiteral("Capture"),
        QStringLiteral("Recording"), QStringLiteral("Uploads"),  QStringLiteral("Storage"),
        QStringLiteral("Privacy"),  QStringLiteral("Appearance"), QStringLiteral("Advanced"),
        QStringLiteral("About"),
    };
    p.setFont(font("DejaVu Sans", 13));
    for (int i = 0; i < labels.size(); ++i) {
        p.drawText(QRect(24, 60 + i * 32, 170, 24), Qt::AlignLeft | Qt::AlignVCenter, labels[i]);
        addWords(page.words, labels[i]);
    }

    // Paragraph block.
    p.setFont(font("DejaVu Sans", 14, true));
    const QString heading = QStringLiteral("Saving screenshots");
    p.drawText(QRect(250, 60, 800, 24), Qt::AlignLeft | Qt::AlignVCenter, heading);
    addWords(page.words, heading);
    const QString paragraph = QStringLiteral(
        "Every screenshot you take is saved in the folder chosen below and added to the "
        "history so that you can find it again later. When the folder is on a network share "
        "the file is written locally first and copied once the share answers. Pictures are "
        "stored as lossless PNG unless you pick another format in the list of file types. "
        "The name of each file is made from the date and time of the capture followed by the "
        "title of the window that was under the pointer. Old pictures are never removed "
        "without asking you first and the history keeps a small preview of each one so that "
        "browsing stays quick even with thousands of entries.");
    p.setFont(font("Inter", 13));
    p.drawText(QRect(250, 100, 800, 260), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               paragraph);
    addWords(page.words, paragraph);

    p.setFont(font("DejaVu Sans", 12));
    const QString note = QStringLiteral("Changes apply to new captures only");
    p.drawText(QRect(250, 380, 800, 22), Qt::AlignLeft | Qt::AlignVCenter, note);
    addWords(page.words, note);

    // Buttons.
    const QStringList buttons = {QStringLiteral("Choose Folder"), QStringLiteral("Reset"),
                                 QStringLiteral("Cancel"), QStringLiteral("Apply")};
    p.setFont(font("Inter", 13));
    int x = 250;
    for (const QString& label : buttons) {
        const int w = p.fontMetrics().horizontalAdvance(label) + 36;
        const QRect box(x, 620, w, 32);
        p.setPen(QColor(0xB4, 0xB4, 0xB4));
        p.setBrush(QColor(0xF8, 0xF8, 0xF8));
        p.drawRoundedRect(box, 5, 5);
        p.setPen(ink);
        p.drawText(box, Qt::AlignCenter, label);
        addWords(page.words, label);
        x += w + 16;
    }
    p.end();
    return page;
}

// The share of the drawn words, each counted as often as it was drawn, that appear as exact
// whitespace-separated tokens in the recognised text.
double wordAccuracy(const std::vector<std::string>& drawn, const platform::RecognizedText& read) {
    std::map<std::string, int> found;
    for (const platform::RecognizedLine& line : read.lines) {
        std::istringstream tokens(line.text);
        for (std::string token; tokens >> token;) ++found[token];
    }
    std::size_t matched = 0;
    for (const std::string& word : drawn) {
        auto it = found.find(word);
        if (it != found.end() && it->second > 0) {
            --it->second;
            ++matched;
        }
    }
    return drawn.empty() ? 0 : static_cast<double>(matched) / static_cast<double>(drawn.size());
}

void BM_TextRecognitionUiArea(benchmark::State& state) {
    static const Page page = makePage();
    // Never destroyed, like the app: the engine's own caches are torn down before it would be.
    static auto* recognizer = new platform::TesseractTextRecognizer();

    // Loads the engine (first run only) and checks it works, outside the timing.
    platform::TextRecognizer::Result result = recognizer->recognize(page.image);
    if (!result) {
        state.SkipWithError(std::string(platform::describe(result.error())).c_str());
        return;
    }

    for (auto _ : state) {
        result = recognizer->recognize(page.image);
        benchmark::DoNotOptimize(result);
    }
    if (!result) {
        state.SkipWithError(std::string(platform::describe(result.error())).c_str());
        return;
    }
    state.counters["word_accuracy"] = wordAccuracy(page.words, *result);
    state.counters["words"] = static_cast<double>(page.words.size());
    state.counters["upscale"] = result->upscale;
    state.counters["one_core"] = engineOnOneCore ? 1 : 0;
    // Seconds per recognition, over wall time (the work runs on the recognizer's thread).
    state.counters["s_per_recognition"] = benchmark::Counter(
        static_cast<double>(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Wall time, and CPU time over the whole process so the recognizer's thread is included.
BENCHMARK(BM_TextRecognitionUiArea)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MeasureProcessCPUTime()
    ->MinTime(3.0);

}  // namespace
