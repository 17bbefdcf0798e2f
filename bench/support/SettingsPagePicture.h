#pragma once

#include <string>
#include <vector>

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QStringList>

namespace bench_support {

// A 1100 × 700 area of an application's settings window: a title bar, a sidebar list, a
// paragraph and a row of buttons in 12 to 14 px interface fonts, dark on light grey, and every
// word drawn on it (repeats included), for the text recognition figures. Needs a
// QGuiApplication for its fonts.
struct SettingsPage {
    QImage image;
    std::vector<std::string> words;
};

inline QFont settingsPageFont(const char* family, int pixels, bool bold = false) {
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(pixels);
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferFullHinting);
    return f;
}

inline void addSettingsPageWords(std::vector<std::string>& words, const QString& text) {
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        words.push_back(word.toStdString());
    }
}

inline SettingsPage settingsPage() {
    constexpr int kWidth = 1100;
    constexpr int kHeight = 700;
    SettingsPage page{QImage(kWidth, kHeight, QImage::Format_RGB32), {}};
    page.image.fill(QColor(0xEC, 0xEC, 0xEC));
    QPainter p(&page.image);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor ink(0x22, 0x22, 0x22);

    // Title bar.
    p.fillRect(0, 0, kWidth, 34, QColor(0xDA, 0xDA, 0xDA));
    const QString title = QStringLiteral("Kestrel Capture Project Settings");
    p.setPen(ink);
    p.setFont(settingsPageFont("Inter", 14, true));
    p.drawText(QRect(0, 0, kWidth, 34), Qt::AlignCenter, title);
    addSettingsPageWords(page.words, title);

    // Sidebar list.
    p.fillRect(0, 34, 210, kHeight - 34, QColor(0xE2, 0xE2, 0xE2));
    const QStringList labels = {
        QStringLiteral("General"),  QStringLiteral("Shortcuts"), QStringLiteral("Capture"),
        QStringLiteral("Recording"), QStringLiteral("Uploads"),  QStringLiteral("Storage"),
        QStringLiteral("Privacy"),  QStringLiteral("Appearance"), QStringLiteral("Advanced"),
        QStringLiteral("About"),
    };
    p.setFont(settingsPageFont("DejaVu Sans", 13));
    for (int i = 0; i < labels.size(); ++i) {
        p.drawText(QRect(24, 60 + i * 32, 170, 24), Qt::AlignLeft | Qt::AlignVCenter, labels[i]);
        addSettingsPageWords(page.words, labels[i]);
    }

    // Paragraph block.
    p.setFont(settingsPageFont("DejaVu Sans", 14, true));
    const QString heading = QStringLiteral("Saving screenshots");
    p.drawText(QRect(250, 60, 800, 24), Qt::AlignLeft | Qt::AlignVCenter, heading);
    addSettingsPageWords(page.words, heading);
    const QString paragraph = QStringLiteral(
        "Every screenshot you take is saved in the folder chosen below and added to the "
        "history so that you can find it again later. When the folder is on a network share "
        "the file is written locally first and copied once the share answers. Pictures are "
        "stored as lossless PNG unless you pick another format in the list of file types. "
        "The name of each file is made from the date and time of the capture followed by the "
        "title of the window that was under the pointer. Old pictures are never removed "
        "without asking you first and the history keeps a small preview of each one so that "
        "browsing stays quick even with thousands of entries.");
    p.setFont(settingsPageFont("Inter", 13));
    p.drawText(QRect(250, 100, 800, 260), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap,
               paragraph);
    addSettingsPageWords(page.words, paragraph);

    p.setFont(settingsPageFont("DejaVu Sans", 12));
    const QString note = QStringLiteral("Changes apply to new captures only");
    p.drawText(QRect(250, 380, 800, 22), Qt::AlignLeft | Qt::AlignVCenter, note);
    addSettingsPageWords(page.words, note);

    // Buttons.
    const QStringList buttons = {QStringLiteral("Choose Folder"), QStringLiteral("Reset"),
                                 QStringLiteral("Cancel"), QStringLiteral("Apply")};
    p.setFont(settingsPageFont("Inter", 13));
    int x = 250;
    for (const QString& label : buttons) {
        const int w = p.fontMetrics().horizontalAdvance(label) + 36;
        const QRect box(x, 620, w, 32);
        p.setPen(QColor(0xB4, 0xB4, 0xB4));
        p.setBrush(QColor(0xF8, 0xF8, 0xF8));
        p.drawRoundedRect(box, 5, 5);
        p.setPen(ink);
        p.drawText(box, Qt::AlignCenter, label);
        addSettingsPageWords(page.words, label);
        x += w + 16;
    }
    p.end();
    return page;
}

}  // namespace bench_support
