#pragma once

// Generated screenshots of an interface page with private details planted in it, for the
// detection tests and benchmarks: text in Inter at 12 to 16 px on a 1920×1080 page, and where
// each detail's ink lies.
#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>

#include "annotation/editor/SmartRedaction.h"

namespace sensitive_page {

struct Planted {
    annotation::SmartRedactionKind kind;
    std::string text;  // the detail as the rules cover it
    QRect ink;         // where its characters' ink lies, picture pixels
};

struct Page {
    QImage image;
    std::vector<Planted> planted;
};

// A line drawn on the page: `prefix` then the detail (which may be empty).
struct Line {
    std::string prefix;
    std::string detail;
    annotation::SmartRedactionKind kind = annotation::SmartRedactionKind::email;
    int pixelSize = 14;
    QPoint baseline;
};

inline QFont interFont(int pixelSize) {
    QFont font(QStringLiteral("Inter"));
    font.setPixelSize(pixelSize);
    return font;
}

inline Page draw(const std::vector<Line>& lines, QSize size = {1920, 1080}) {
    Page page{QImage(size, QImage::Format_RGB32), {}};
    page.image.fill(Qt::white);
    QPainter painter(&page.image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QColor(0x1d, 0x1d, 0x1f));
    for (const Line& line : lines) {
        const QFont font = interFont(line.pixelSize);
        const QFontMetrics metrics(font);
        const QString prefix = QString::fromStdString(line.prefix);
        const QString detail = QString::fromStdString(line.detail);
        painter.setFont(font);
        painter.drawText(line.baseline, prefix + detail);
        if (detail.isEmpty()) continue;
        const QRect ink = metrics.tightBoundingRect(detail).translated(
            line.baseline.x() + metrics.horizontalAdvance(prefix), line.baseline.y());
        page.planted.push_back({line.kind, line.detail, ink});
    }
    return page;
}

// Ordinary interface text that holds no private detail.
inline std::vector<Line> fillerLines() {
    return {
        {"Account settings", "", {}, 16, {80, 60}},
        {"Notifications are on for this device", "", {}, 13, {80, 140}},
        {"Choose how often we send a summary", "", {}, 12, {1100, 140}},
        {"Last sign-in was on Tuesday morning", "", {}, 13, {80, 620}},
        {"Theme: system colours", "", {}, 14, {1100, 620}},
        {"Save changes", "", {}, 14, {80, 980}},
    };
}

// The page of the integration test: one detail of each text kind.
inline Page referencePage() {
    using K = annotation::SmartRedactionKind;
    std::vector<Line> lines = fillerLines();
    const std::vector<Line> details{
        {"Contact: ", "anna.bell@example.org", K::email, 14, {80, 220}},
        {"Phone ", "+1 (555) 234-5678", K::phone, 15, {1100, 220}},
        {"Card ", "4242 4242 4242 4242", K::card, 16, {80, 300}},
        {"Docs ", "https://docs.example.com/start", K::link, 13, {1100, 300}},
        {"Server ", "10.0.0.12", K::address, 12, {80, 380}},
        {"AWS key ", "AKIAIOSFODNN7EXAMPLE", K::secret, 14, {1100, 380}},
        {"Total due ", "$1,250.00", K::amount, 16, {80, 460}},
    };
    lines.insert(lines.end(), details.begin(), details.end());
    return draw(lines);
}

// A Luhn-valid 16-digit card number in groups of four.
inline std::string cardNumber(std::mt19937& random) {
    int digits[16] = {4};
    for (int i = 1; i < 15; ++i) digits[i] = int(random() % 10);
    int sum = 0;
    for (int i = 14, doubled = 1; i >= 0; --i, doubled ^= 1) {
        int d = digits[i] * (doubled ? 2 : 1);
        sum += d > 9 ? d - 9 : d;
    }
    digits[15] = (10 - sum % 10) % 10;
    std::string out;
    for (int i = 0; i < 16; ++i) {
        if (i > 0 && i % 4 == 0) out += ' ';
        out += char('0' + digits[i]);
    }
    return out;
}

// A page with four details of random kinds and values in random places of a grid of places,
// or with none (filler only) when `details` is false.
inline Page randomPage(unsigned seed, bool details = true) {
    using K = annotation::SmartRedactionKind;
    std::mt19937 random(seed);
    const auto pick = [&](std::initializer_list<const char*> from) {
        return std::string(*(from.begin() + random() % from.size()));
    };
    const auto number = [&](int lo, int hi) { return lo + int(random() % unsigned(hi - lo + 1)); };
    std::vector<Line> lines = fillerLines();
    if (!details) return draw(lines);
    // Slots between the filler lines: two columns, rows 220 to 540 and 700 to 900.
    std::vector<QPoint> places;
    for (int y : {220, 300, 380, 460, 540, 700, 780, 860}) {
        for (int x : {80, 1100}) places.emplace_back(x, y);
    }
    std::shuffle(places.begin(), places.end(), random);
    for (int i = 0; i < 4; ++i) {
        Line line;
        line.pixelSize = number(12, 16);
        line.baseline = places[i];
        switch (number(0, 6)) {
        case 0:
            line.kind = K::email;
            line.prefix = "Email: ";
            line.detail = pick({"sam", "olga.k", "team", "j.doe"}) + std::string("@") +
                          pick({"example.org", "mail.example.com", "corp.example.net"});
            break;
        case 1:
            line.kind = K::phone;
            line.prefix = "Call ";
            line.detail = "(" + std::to_string(number(200, 989)) + ") " + std::to_string(number(200, 989)) +
                          "-" + std::to_string(number(1000, 9999));
            break;
        case 2:
            line.kind = K::card;
            line.prefix = "Card number ";
            line.detail = cardNumber(random);
            break;
        case 3:
            line.kind = K::link;
            line.prefix = "Open ";
            line.detail = "https://" + pick({"app", "docs", "portal"}) + std::string(".example.com/") +
                          pick({"invite", "reset", "share"});
            break;
        case 4:
            line.kind = K::address;
            line.prefix = "Host ";
            line.detail = "10." + std::to_string(number(0, 9)) + "." + std::to_string(number(0, 9)) +
                          "." + std::to_string(number(1, 99));
            break;
        case 5:
            line.kind = K::secret;
            line.prefix = "Token ";
            line.detail = pick({"ghp_", "AKIA", "sk_live_"}) + std::string("Q7r") +
                          std::to_string(number(10000000, 99999999)) + "Zx";
            break;
        default:
            line.kind = K::amount;
            line.prefix = "Amount ";
            line.detail = "$" + std::to_string(number(10, 999)) + "," + std::to_string(number(100, 999));
            break;
        }
        lines.push_back(std::move(line));
    }
    return draw(lines);
}

// Whether `bounds` (unit space, margin included) covers `ink` within `tolerance` pixels on
// every side once the margin is taken off.
inline bool coversWithin(const QRectF& bounds, const QRect& ink, QSize size, QSizeF margin,
                         double tolerance) {
    const QRectF pixels((bounds.x() + margin.width()) * size.width(),
                        (bounds.y() + margin.height()) * size.height(),
                        (bounds.width() - 2 * margin.width()) * size.width(),
                        (bounds.height() - 2 * margin.height()) * size.height());
    const QRectF exact(ink);
    return std::abs(pixels.left() - exact.left()) <= tolerance &&
           std::abs(pixels.right() - exact.right()) <= tolerance &&
           std::abs(pixels.top() - exact.top()) <= tolerance &&
           std::abs(pixels.bottom() - exact.bottom()) <= tolerance;
}

}  // namespace sensitive_page
