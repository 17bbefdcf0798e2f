#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include "annotation/editor/SmartRedaction.h"

namespace foundation {
class CancellationToken;
}
namespace platform {
class FaceDetector;
class ImageCodec;
class TextRecognizer;
struct RecognizedLine;
}  // namespace platform

namespace annotation {

// How the Redact panel names a kind ("Email addresses") and the symbol it shows ("envelope").
std::string_view title(SmartRedactionKind kind);
std::string_view symbol(SmartRedactionKind kind);

// One found piece of a line, in UTF-16 code units of the line (what the rules count).
struct SmartRedactionMatch {
    int location = 0;
    int length = 0;
    SmartRedactionKind kind = SmartRedactionKind::email;

    bool operator==(const SmartRedactionMatch&) const = default;
};

// One text rule: an ICU regular expression, matched without regard to case, and a check that
// confirms each match (none: every match counts). Checks may run on any thread.
struct RegexRule {
    std::string_view pattern;  // UTF-8
    SmartRedactionKind kind;
    bool (*accepts)(const QString& matched) = nullptr;
};

// The ten rules, in the order they run.
const std::vector<RegexRule>& smartRedactionRules();

bool isPlausibleIPv4(const QString& text);
// 8 to 15 characters that are numbers.
bool isPlausiblePhoneNumber(const QString& text);
// 13 to 19 decimal digits that pass the Luhn check.
bool isPlausibleCardNumber(const QString& text);
// At least 24 characters with a letter and a digit, and not too many "-" and "_".
bool isPlausibleLongToken(const QString& text);

// The value after the first label such as "password:" or "api key =": its first word only
// (location, length); nothing when the line has no such label.
std::optional<SmartRedactionMatch> labelledSecretRange(const QString& line);
// Sorted by location (found order among equals); overlapping or touching matches become one,
// of the kind that comes first in the kinds' order.
std::vector<SmartRedactionMatch> mergedMatches(std::vector<SmartRedactionMatch> matches);
// Every rule and the label rule over one line, merged.
std::vector<SmartRedactionMatch> sensitiveMatches(const QString& line);

// The margin every text region gets on each side, in unit picture space: 6 pixels across and
// 4 down, each held between 0.2 % and 1.2 % of the picture.
QSizeF textPadding(int pixelWidth, int pixelHeight);
// The regions of one recognised line of a picture `pixelSize` large: each match's characters
// (the whole line when they have no boxes), grown by `margin` and cut at the picture's edges.
std::vector<SmartRedactionRegion> lineRegions(const platform::RecognizedLine& line,
                                              QSizeF pixelSize, QSizeF margin);
// A face's box (unit space) grown by 18 % of its width to each side and 22 % of its height up
// and down, cut at the edges; nothing when smaller than 0.4 % of the picture either way.
std::optional<SmartRedactionRegion> faceRegion(const QRectF& unitBox);
// Drops every region that nearly coincides with an earlier one of the same kind (their shared
// area at least 85 % of the smaller one's). Regions of different kinds never drop each other:
// a face over a caption must still be covered when the caption's kind is shown.
std::vector<SmartRedactionRegion> removingNearDuplicates(std::vector<SmartRedactionRegion> regions);

// Finds private details in a picture on this computer: its text lines through the rules, and
// its faces. Texts found are never logged. Thread-safe as its recognisers are; blocks.
class SmartRedactionDetector {
public:
    SmartRedactionDetector(platform::TextRecognizer& text, platform::FaceDetector& faces,
                           const platform::ImageCodec& codec);

    // The regions of the picture file, upright, text regions (line by line, within a line by
    // their start) before faces. Empty for a file that can't be read, a failed recognition or
    // a cancelled token.
    [[nodiscard]] std::vector<SmartRedactionRegion> sensitiveRegions(
        const std::filesystem::path& file, const foundation::CancellationToken& cancellation) const;
    [[nodiscard]] std::vector<SmartRedactionRegion> sensitiveRegions(
        const QImage& image, const foundation::CancellationToken& cancellation) const;

    // This detector as the editor model's service; it must outlive every model using it.
    [[nodiscard]] SensitiveRegionDetector asService() const;

private:
    platform::TextRecognizer& m_text;
    platform::FaceDetector& m_faces;
    const platform::ImageCodec& m_codec;
};

}  // namespace annotation
