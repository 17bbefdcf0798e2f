#include "annotation/editor/SmartRedactionDetector.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "annotation/editor/IcuPattern.h"
#include "foundation/BackgroundTask.h"
#include "foundation/AtomicFile.h"
#include "platform/FaceDetector.h"
#include "platform/ImageCodec.h"
#include "platform/TextRecognizer.h"

namespace annotation {

namespace {

// The published prefixes of service keys and tokens, each followed by at least eight
// characters of the URL-safe alphabet.
constexpr std::string_view kKeyRule =
    "\\b(?:"
    // a payment platform: secret, publishable and restricted API keys
    "sk_(?:live|test)_|pk_(?:live|test)_|rk_(?:live|test)_|"
    // a code-hosting service: personal access, OAuth and user-to-server tokens, fine-grained
    // personal access tokens
    "ghp_|gho_|ghu_|github_pat_|"
    // a team-chat service: bot, user, app, refresh and session tokens
    "xox[abprs]?-|"
    // a cloud provider: long-term and temporary access key IDs
    "AKIA|ASIA|"
    // a cloud platform: API keys, and OAuth 2 access tokens
    "AIza|ya29\\."
    ")[A-Za-z0-9_-]{8,}\\b";

constexpr std::string_view kLabelRule =
    "\\b(password|passcode|secret|api\\s*key|access\\s*key|client\\s*secret|private\\s*key|"
    "authorization|bearer|token)\\b\\s*[:=]\\s*\\S+";

const std::vector<IcuPattern>& compiledRules() {
    static const auto patterns = [] {
        std::vector<IcuPattern> all;
        for (const RegexRule& rule : smartRedactionRules()) all.emplace_back(rule.pattern);
        return all;
    }();
    return patterns;
}

int kindOrder(SmartRedactionKind kind) { return static_cast<int>(kind); }

double area(const QRectF& rect) {
    return std::max(0.0, rect.width()) * std::max(0.0, rect.height());
}

const QRectF kUnit(0, 0, 1, 1);

}  // namespace

std::string_view title(SmartRedactionKind kind) {
    switch (kind) {
    case SmartRedactionKind::email: return "Email addresses";
    case SmartRedactionKind::phone: return "Phone numbers";
    case SmartRedactionKind::card: return "Card numbers";
    case SmartRedactionKind::link: return "Links";
    case SmartRedactionKind::secret: return "Keys & passwords";
    case SmartRedactionKind::address: return "IP addresses";
    case SmartRedactionKind::amount: return "Money amounts";
    case SmartRedactionKind::face: return "Faces";
    }
    return "";
}

std::string_view symbol(SmartRedactionKind kind) {
    switch (kind) {
    case SmartRedactionKind::email: return "envelope";
    case SmartRedactionKind::phone: return "phone";
    case SmartRedactionKind::card: return "creditcard";
    case SmartRedactionKind::link: return "link";
    case SmartRedactionKind::secret: return "key";
    case SmartRedactionKind::address: return "network";
    case SmartRedactionKind::amount: return "dollarsign";
    case SmartRedactionKind::face: return "person.crop.circle";
    }
    return "";
}

const std::vector<RegexRule>& smartRedactionRules() {
    using K = SmartRedactionKind;
    static const std::vector<RegexRule> rules{
        {"\\b[A-Z0-9._%+-]+@[A-Z0-9.-]+\\.[A-Z]{2,}\\b", K::email},
        {"\\bhttps?://[^\\s<>\"']+", K::link},
        {"\\bwww\\.[^\\s<>\"']+", K::link},
        {"\\b\\d{1,3}(?:\\.\\d{1,3}){3}\\b", K::address, &isPlausibleIPv4},
        {"\\b(?:\\+?\\d[\\d\\s().-]{7,}\\d)\\b", K::phone, &isPlausiblePhoneNumber},
        {"\\b(?:\\d[ -]*?){13,19}\\b", K::card, &isPlausibleCardNumber},
        {"\\b[A-Za-z0-9_-]{8,}\\.[A-Za-z0-9_-]{8,}\\.[A-Za-z0-9_-]{8,}\\b", K::secret},
        {kKeyRule, K::secret},
        {"\\b[A-Za-z0-9_-]{24,}\\b", K::secret, &isPlausibleLongToken},
        {"(?:[$€£¥₹]\\s?\\d[\\d,.\\s]*\\d(?:\\s?[KMB])?|[$€£¥₹]\\s?\\d(?:\\s?[KMB])?\\b|"
         "\\b\\d[\\d,.]*\\s?(?:USD|EUR|GBP|INR|JPY|CAD|AUD)\\b)",
         K::amount},
    };
    return rules;
}

bool isPlausibleIPv4(const QString& text) {
    const QStringList pieces = text.split(QLatin1Char('.'), Qt::SkipEmptyParts);
    if (pieces.size() != 4) return false;
    return std::ranges::all_of(pieces, [](const QString& piece) {
        bool ok = false;
        const uint value = piece.toUInt(&ok, 10);
        return ok && value <= 255;
    });
}

bool isPlausiblePhoneNumber(const QString& text) {
    const auto digits = std::ranges::count_if(text, [](QChar c) { return c.isNumber(); });
    return digits >= 8 && digits <= 15;
}

bool isPlausibleCardNumber(const QString& text) {
    std::vector<int> digits;
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits.push_back(c.unicode() - '0');
    }
    if (digits.size() < 13 || digits.size() > 19) return false;
    int sum = 0;
    bool doubled = false;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it, doubled = !doubled) {
        int digit = *it;
        if (doubled) {
            digit *= 2;
            if (digit > 9) digit -= 9;
        }
        sum += digit;
    }
    return sum % 10 == 0;
}

bool isPlausibleLongToken(const QString& text) {
    const auto length = text.size();
    if (length < 24) return false;
    const auto isAsciiLetter = [](QChar c) {
        return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
               (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
    };
    const bool letter = std::ranges::any_of(text, isAsciiLetter);
    const bool digit = std::ranges::any_of(text, [](QChar c) { return c.isDigit(); });
    if (!letter || !digit) return false;
    const auto separators = text.count(QLatin1Char('-')) + text.count(QLatin1Char('_'));
    return separators <= (length < 48 ? 6 : length / 8);
}

std::optional<SmartRedactionMatch> labelledSecretRange(const QString& line) {
    static const IcuPattern label(kLabelRule);
    std::optional<SmartRedactionMatch> result;
    label.forEachMatch(line, [&](int start, int end) {
        int separator = start;
        while (separator < end && line[separator] != QLatin1Char(':') &&
               line[separator] != QLatin1Char('=')) {
            ++separator;
        }
        int value = separator + 1;
        while (value < end && line[value].isSpace()) ++value;
        if (value < end) {
            result = SmartRedactionMatch{value, end - value, SmartRedactionKind::secret};
        }
        return false;  // the first label only
    });
    return result;
}

std::vector<SmartRedactionMatch> mergedMatches(std::vector<SmartRedactionMatch> matches) {
    std::ranges::stable_sort(matches, {}, &SmartRedactionMatch::location);
    std::vector<SmartRedactionMatch> merged;
    for (const SmartRedactionMatch& match : matches) {
        if (!merged.empty()) {
            SmartRedactionMatch& last = merged.back();
            const int lastEnd = last.location + last.length;
            if (lastEnd >= match.location) {
                last.length = std::max(lastEnd, match.location + match.length) - last.location;
                if (kindOrder(match.kind) < kindOrder(last.kind)) last.kind = match.kind;
                continue;
            }
        }
        merged.push_back(match);
    }
    return merged;
}

std::vector<SmartRedactionMatch> sensitiveMatches(const QString& line) {
    const std::vector<RegexRule>& rules = smartRedactionRules();
    const auto& patterns = compiledRules();
    std::vector<SmartRedactionMatch> matches;
    for (std::size_t i = 0; i < rules.size(); ++i) {
        patterns[i].forEachMatch(line, [&](int start, int end) {
            const QString matched = line.mid(start, end - start);
            if (!rules[i].accepts || rules[i].accepts(matched)) {
                // The word boundary before the number keeps a leading "+" or "(" out of the
                // match; a cover must hide them too.
                if (rules[i].kind == SmartRedactionKind::phone) {
                    while (start > 0 && (line[start - 1] == QLatin1Char('+') ||
                                         line[start - 1] == QLatin1Char('('))) {
                        --start;
                    }
                }
                matches.push_back({start, end - start, rules[i].kind});
            }
            return true;
        });
    }
    if (auto labelled = labelledSecretRange(line)) matches.push_back(*labelled);
    return mergedMatches(std::move(matches));
}

QSizeF textPadding(int pixelWidth, int pixelHeight) {
    const auto share = [](double pixels, int size) {
        if (size <= 1) return 0.012;
        return std::clamp(pixels / size, 0.002, 0.012);
    };
    return {share(6, pixelWidth), share(4, pixelHeight)};
}

std::vector<SmartRedactionRegion> lineRegions(const platform::RecognizedLine& line,
                                              QSizeF pixelSize, QSizeF margin) {
    std::vector<SmartRedactionRegion> regions;
    if (!(pixelSize.width() > 0) || !(pixelSize.height() > 0)) return regions;
    const QString text = QString::fromStdString(line.text);
    for (const SmartRedactionMatch& match : sensitiveMatches(text)) {
        const QRectF pixels =
            platform::boxOfRange(line, match.location, match.length).value_or(line.box);
        QRectF box(pixels.x() / pixelSize.width(), pixels.y() / pixelSize.height(),
                   pixels.width() / pixelSize.width(), pixels.height() / pixelSize.height());
        box = box.normalized()
                  .adjusted(-margin.width(), -margin.height(), margin.width(), margin.height())
                  .intersected(kUnit)
                  .normalized();
        if (!(box.width() >= 0.001) || !(box.height() >= 0.001)) continue;
        regions.push_back({text.mid(match.location, match.length).toStdString(), box, match.kind});
    }
    return regions;
}

std::optional<SmartRedactionRegion> faceRegion(const QRectF& unitBox) {
    const QRectF box = unitBox.normalized();
    const double dx = 0.18 * box.width();
    const double dy = 0.22 * box.height();
    const QRectF grown = box.adjusted(-dx, -dy, dx, dy).intersected(kUnit).normalized();
    if (!(grown.width() >= 0.004) || !(grown.height() >= 0.004)) return std::nullopt;
    return SmartRedactionRegion{{}, grown, SmartRedactionKind::face};
}

std::vector<SmartRedactionRegion> removingNearDuplicates(std::vector<SmartRedactionRegion> regions) {
    std::vector<SmartRedactionRegion> kept;
    for (SmartRedactionRegion& region : regions) {
        const bool duplicate = std::ranges::any_of(kept, [&](const SmartRedactionRegion& earlier) {
            if (earlier.kind != region.kind) return false;
            const double shared = area(earlier.bounds.intersected(region.bounds));
            return shared >= 0.85 * std::min(area(earlier.bounds), area(region.bounds));
        });
        if (!duplicate) kept.push_back(std::move(region));
    }
    return kept;
}

SmartRedactionDetector::SmartRedactionDetector(platform::TextRecognizer& text,
                                               platform::FaceDetector& faces,
                                               const platform::ImageCodec& codec)
    : m_text(text), m_faces(faces), m_codec(codec) {}

std::vector<SmartRedactionRegion> SmartRedactionDetector::sensitiveRegions(
    const std::filesystem::path& file, const foundation::CancellationToken& cancellation) const {
    if (cancellation.isCancelled()) return {};
    const auto bytes = foundation::readFile(file);
    if (!bytes) return {};
    const auto image = m_codec.decode(*bytes);  // upright, at full size
    if (!image) return {};
    return sensitiveRegions(*image, cancellation);
}

std::vector<SmartRedactionRegion> SmartRedactionDetector::sensitiveRegions(
    const QImage& image, const foundation::CancellationToken& cancellation) const {
    if (image.isNull() || cancellation.isCancelled()) return {};
    const auto text = m_text.recognize(image, {}, cancellation);
    if (!text || cancellation.isCancelled()) return {};
    const std::vector<QRectF> faces = m_faces.detectFaces(image, cancellation);
    if (cancellation.isCancelled()) return {};

    const QSizeF size = image.size();
    const QSizeF margin = textPadding(image.width(), image.height());
    std::vector<SmartRedactionRegion> regions;
    for (const platform::RecognizedLine& line : text->lines) {
        std::ranges::move(lineRegions(line, size, margin), std::back_inserter(regions));
    }
    for (const QRectF& face : faces) {
        const QRectF unit(face.x() / size.width(), face.y() / size.height(),
                          face.width() / size.width(), face.height() / size.height());
        if (auto region = faceRegion(unit)) regions.push_back(std::move(*region));
    }
    return removingNearDuplicates(std::move(regions));
}

SensitiveRegionDetector SmartRedactionDetector::asService() const {
    return [this](const std::filesystem::path& file, const foundation::CancellationToken& token) {
        return sensitiveRegions(file, token);
    };
}

}  // namespace annotation
