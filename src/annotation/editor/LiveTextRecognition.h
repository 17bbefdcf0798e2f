#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>

#include "foundation/BackgroundTask.h"

namespace platform {
class ImageCodec;
class TextRecognizer;
}  // namespace platform

namespace annotation {

// Something to act on in a recognised line: a web address, an e-mail address or a phone
// number, with the URL that acting on it opens.
struct LiveTextLink {
    enum class Kind { link, email, phone };

    int id = 0;  // 0, 1, 2… over the whole picture, in reading order
    Kind kind = Kind::link;
    std::string text;  // as it stands in the line
    std::string url;
    QRectF rect;  // pixels of the picture, top-left origin; the line's box when its own is unknown

    bool operator==(const LiveTextLink&) const = default;
};

// Where the ink of one character of a line lies.
struct LiveTextGlyph {
    int offset = 0;  // in the line's text, UTF-16 code units
    int length = 1;
    QRectF box;  // pixels of the picture, top-left origin

    bool operator==(const LiveTextGlyph&) const = default;
};

// One recognised line of a picture.
struct LiveTextLine {
    int id = 0;  // its place in reading order
    std::string text;  // as recognised, not trimmed
    QRectF rect;       // pixels of the picture, top-left origin
    std::vector<LiveTextLink> links;
    // The characters the recogniser boxed, in order; empty when it boxed whole lines only.
    std::vector<LiveTextGlyph> glyphs;

    bool operator==(const LiveTextLine&) const = default;
};

// What of `line` is left to read where `hidden` (picture pixels) covers the picture: the
// characters whose box it touches are cut out, with the links it touches; nothing when no
// visible character is left, or when it touches a line without character boxes. The line
// keeps its id; its box shrinks to the characters left.
std::optional<LiveTextLine> uncoveredPart(const LiveTextLine& line, const QPainterPath& hidden);

// Whether `a` reads before `b`: on one row (centres closer than half the lower box) the left
// one, else the upper one. Not a strict weak ordering: a box can share a row with two boxes
// that do not share one.
bool readsBefore(const QRectF& a, const QRectF& b);
// The order in which `boxes` read (indices into `boxes`), by a stable merge sort that only
// ever compares the boxes through readsBefore, so it stays well defined for that test.
std::vector<std::size_t> readingOrder(std::span<const QRectF> boxes);

// A found link before it is classified: where it is in the line (UTF-16) and what it is.
struct LinkMatch {
    enum class Type { link, phone };
    int location = 0;
    int length = 0;
    Type type = Type::link;
    std::string url;  // for `link`: the address it names ("mailto:…", "http://…")
};
// Web addresses (http, https, "www."), e-mail addresses and phone numbers in a line, in order,
// never overlapping.
std::vector<LinkMatch> detectLinks(const QString& line);
// The kind and URL of a match: a phone number needs 5 digits and plus signs at least and gives
// "tel:" with only those; an address with the "mailto" scheme is an e-mail.
std::optional<std::pair<LiveTextLink::Kind, std::string>> classifyLink(const LinkMatch& match,
                                                                       const QString& matchedText);
// Only these open in another program: http, https, mailto and tel.
bool isOpenableLink(const std::string& url);

// The lines of a picture in reading order with their links: empty when nothing can be read
// or `cancellation` was cancelled. Blocks; for worker threads and tests.
std::vector<LiveTextLine> recognizeLines(const QImage& image, platform::TextRecognizer& recognizer,
                                         const foundation::CancellationToken& cancellation = {});
// The same for a picture file, upright.
std::vector<LiveTextLine> recognizeLines(const std::filesystem::path& file,
                                         platform::TextRecognizer& recognizer,
                                         const platform::ImageCodec& codec,
                                         const foundation::CancellationToken& cancellation = {});

}  // namespace annotation
