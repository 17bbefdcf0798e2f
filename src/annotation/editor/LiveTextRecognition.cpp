#include "annotation/editor/LiveTextRecognition.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include <QRegularExpression>
#include <QUrl>
#include "annotation/editor/IcuPattern.h"
#include "foundation/AtomicFile.h"
#include "platform/ImageCodec.h"
#include "platform/TextRecognizer.h"

namespace annotation {

namespace {

struct LinkPattern {
    std::string_view pattern;
    enum { web, www, email, phone } form;
};

// Matched without regard to case. The phone pattern finds runs of digits with the usual
// separators, not right after a currency sign, a comma or a point (amounts, decimals);
// isPhoneShaped then keeps those that look like numbers to call.
constexpr LinkPattern kLinkPatterns[] = {
    {"\\bhttps?://[^\\s<>\"']+", LinkPattern::web},
    {"\\bwww\\.[^\\s<>\"']+", LinkPattern::www},
    {"\\b[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,}\\b", LinkPattern::email},
    {"(?<![\\w.,+$€£¥₹])\\+?\\(?\\d[\\d\\s().-]{2,}\\d(?![\\w.,])", LinkPattern::phone},
};

// Punctuation that ends a sentence rather than an address.
int withoutTrailingPunctuation(const QString& line, int start, int end) {
    while (end > start && QStringView(u".,;:!?)]'").contains(line[end - 1])) --end;
    return end;
}

// 7 to 15 digits (a card has more, a year or a room number fewer), and not a dotted quad (an
// IP address).
bool isPhoneShaped(const QString& text) {
    static const QRegularExpression dottedQuad(QStringLiteral("^\\d{1,3}(\\.\\d{1,3}){3}$"));
    const auto digits = std::ranges::count_if(text, [](QChar c) { return c.isDigit(); });
    return digits >= 7 && digits <= 15 && !dottedQuad.match(text).hasMatch();
}

}  // namespace

bool readsBefore(const QRectF& a, const QRectF& b) {
    const bool sameRow =
        std::abs(a.center().y() - b.center().y()) < 0.5 * std::min(a.height(), b.height());
    if (sameRow) return a.left() < b.left();
    return a.center().y() < b.center().y();
}

std::vector<std::size_t> readingOrder(std::span<const QRectF> boxes) {
    std::vector<std::size_t> order(boxes.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::vector<std::size_t> scratch(order.size());
    // Bottom-up merge: the right run's element goes first only when it reads strictly before
    // the left one's, so equal boxes keep their order.
    for (std::size_t width = 1; width < order.size(); width *= 2) {
        for (std::size_t left = 0; left < order.size(); left += 2 * width) {
            const std::size_t middle = std::min(left + width, order.size());
            const std::size_t right = std::min(left + 2 * width, order.size());
            std::size_t i = left, j = middle, out = left;
            while (i < middle && j < right) {
                scratch[out++] = readsBefore(boxes[order[j]], boxes[order[i]]) ? order[j++] : order[i++];
            }
            while (i < middle) scratch[out++] = order[i++];
            while (j < right) scratch[out++] = order[j++];
        }
        std::swap(order, scratch);
    }
    return order;
}

std::vector<LinkMatch> detectLinks(const QString& line) {
    static const auto patterns = [] {
        std::vector<IcuPattern> all;
        for (const LinkPattern& pattern : kLinkPatterns) all.emplace_back(pattern.pattern);
        return all;
    }();
    std::vector<LinkMatch> found;
    for (std::size_t p = 0; p < patterns.size(); ++p) {
        patterns[p].forEachMatch(line, [&](int start, int end) {
            const auto form = kLinkPatterns[p].form;
            if (form == LinkPattern::web || form == LinkPattern::www) {
                end = withoutTrailingPunctuation(line, start, end);
            }
            if (end <= start) return true;
            const QString matched = line.mid(start, end - start);
            LinkMatch match{start, end - start, LinkMatch::Type::link, {}};
            switch (form) {
            case LinkPattern::web: match.url = matched.toStdString(); break;
            case LinkPattern::www: match.url = "http://" + matched.toStdString(); break;
            case LinkPattern::email: match.url = "mailto:" + matched.toStdString(); break;
            case LinkPattern::phone:
                if (!isPhoneShaped(matched)) return true;
                match.type = LinkMatch::Type::phone;
                break;
            }
            found.push_back(std::move(match));
            return true;
        });
    }
    // Earlier first, the longer of two at one place; a match inside or across an earlier one
    // goes (an address's digits are no phone number).
    std::ranges::stable_sort(found, [](const LinkMatch& a, const LinkMatch& b) {
        return a.location != b.location ? a.location < b.location : a.length > b.length;
    });
    std::vector<LinkMatch> kept;
    for (LinkMatch& match : found) {
        if (!kept.empty() && kept.back().location + kept.back().length > match.location) continue;
        kept.push_back(std::move(match));
    }
    return kept;
}

std::optional<std::pair<LiveTextLink::Kind, std::string>> classifyLink(const LinkMatch& match,
                                                                       const QString& matchedText) {
    if (match.type == LinkMatch::Type::phone) {
        QString number;
        for (QChar c : matchedText) {
            if (c.isNumber() || c == QLatin1Char('+')) number += c;
        }
        if (number.size() < 5) return std::nullopt;
        const QUrl url(QStringLiteral("tel:") + number);
        if (!url.isValid()) return std::nullopt;
        return std::pair{LiveTextLink::Kind::phone, url.toString().toStdString()};
    }
    if (match.url.empty()) return std::nullopt;
    const QUrl url(QString::fromStdString(match.url));
    const auto kind = url.scheme() == QLatin1String("mailto") ? LiveTextLink::Kind::email
                                                              : LiveTextLink::Kind::link;
    return std::pair{kind, match.url};
}

bool isOpenableLink(const std::string& url) {
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    if (!parsed.isValid()) return false;
    const QString scheme = parsed.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto") || scheme == QLatin1String("tel");
}

std::optional<LiveTextLine> uncoveredPart(const LiveTextLine& line, const QPainterPath& hidden) {
    if (hidden.isEmpty() || !hidden.intersects(line.rect)) return line;
    if (line.glyphs.empty()) return std::nullopt;
    const QString text = QString::fromStdString(line.text);
    // A character without a box of its own may lie anywhere on the line: it goes unless it is
    // white space.
    std::vector<bool> cut(static_cast<std::size_t>(text.size()), false);
    std::vector<const LiveTextGlyph*> boxOf(cut.size(), nullptr);
    for (const LiveTextGlyph& glyph : line.glyphs) {
        for (int i = std::max(glyph.offset, 0); i < std::min<qsizetype>(glyph.offset + glyph.length, text.size()); ++i) {
            boxOf[static_cast<std::size_t>(i)] = &glyph;
        }
    }
    for (std::size_t i = 0; i < cut.size(); ++i) {
        const QChar c = text[static_cast<qsizetype>(i)];
        cut[i] = boxOf[i] ? hidden.intersects(boxOf[i]->box) : !c.isSpace();
    }
    // The pieces between cuts, joined by one space where something was cut between them.
    LiveTextLine out{line.id, {}, {}, {}, {}};
    QString kept;
    QRectF rect;
    std::size_t i = 0;
    while (i < cut.size()) {
        if (cut[i]) {
            while (i < cut.size() && cut[i]) ++i;
            while (!kept.isEmpty() && kept.back().isSpace()) kept.chop(1);
            while (i < cut.size() && !cut[i] && text[static_cast<qsizetype>(i)].isSpace()) ++i;
            if (!kept.isEmpty() && i < cut.size()) kept += QLatin1Char(' ');
            continue;
        }
        if (boxOf[i]) {
            const LiveTextGlyph& glyph = *boxOf[i];
            if (glyph.offset == static_cast<int>(i)) {
                out.glyphs.push_back({static_cast<int>(kept.size()), glyph.length, glyph.box});
                rect = rect.isNull() ? glyph.box : rect.united(glyph.box);
            }
        }
        kept += text[static_cast<qsizetype>(i)];
        ++i;
    }
    if (kept.trimmed().isEmpty()) return std::nullopt;
    out.text = kept.toStdString();
    out.rect = rect.isNull() ? line.rect : rect;
    for (const LiveTextLink& link : line.links) {
        if (!hidden.intersects(link.rect)) out.links.push_back(link);
    }
    return out;
}

std::vector<LiveTextLine> recognizeLines(const QImage& image, platform::TextRecognizer& recognizer,
                                         const foundation::CancellationToken& cancellation) {
    if (image.isNull() || cancellation.isCancelled()) return {};
    const auto text = recognizer.recognize(image, {}, cancellation);
    if (!text) return {};
    // What the engine only guessed at (a window's buttons read as letters) isn't text.
    std::vector<platform::RecognizedLine> kept;
    std::vector<QRectF> boxes;
    for (const platform::RecognizedLine& recognized : text->lines) {
        auto line = platform::withoutGuesses(recognized);
        if (!line) continue;
        const QString string = QString::fromStdString(line->text);
        // Spaces of any width and tabs; a line break is text.
        const bool blank = std::ranges::all_of(string, [](QChar c) {
            return c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
        });
        if (blank) continue;
        boxes.push_back(line->box);
        kept.push_back(std::move(*line));
    }
    std::vector<LiveTextLine> lines;
    int linkCounter = 0;
    for (std::size_t index : readingOrder(boxes)) {
        const platform::RecognizedLine& line = kept[index];
        LiveTextLine out{static_cast<int>(lines.size()), line.text, line.box, {}, {}};
        for (const platform::RecognizedCharacter& character : line.characters) {
            out.glyphs.push_back({character.offset, character.length, character.box});
        }
        const QString string = QString::fromStdString(line.text);
        for (const LinkMatch& match : detectLinks(string)) {
            const QString matched = string.mid(match.location, match.length);
            const auto classified = classifyLink(match, matched);
            if (!classified) continue;
            out.links.push_back({linkCounter++, classified->first, matched.toStdString(),
                                 classified->second,
                                 platform::boxOfRange(line, match.location, match.length)
                                     .value_or(line.box)});
        }
        lines.push_back(std::move(out));
    }
    return lines;
}

std::vector<LiveTextLine> recognizeLines(const std::filesystem::path& file,
                                         platform::TextRecognizer& recognizer,
                                         const platform::ImageCodec& codec,
                                         const foundation::CancellationToken& cancellation) {
    if (cancellation.isCancelled()) return {};
    const auto bytes = foundation::readFile(file);
    if (!bytes) return {};
    const auto image = codec.decode(*bytes);  // upright, at full size
    if (!image) return {};
    return recognizeLines(*image, recognizer, cancellation);
}

}  // namespace annotation
