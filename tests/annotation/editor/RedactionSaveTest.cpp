// A blur or pixelate over a line of private details hides it in the saved picture under every
// crop, look, tilt, padding and turn of the mark: each save is read back with Tesseract.
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "annotation/editor/EditorModelFixture.h"
#include "annotation/editor/look/AnnotatedImageFlattening.h"
#include "annotation/editor/look/TiltPreset.h"
#include "platform/linux/TesseractTextRecognizer.h"

namespace annotation {
namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 980;
constexpr int kHeight = 300;
// The line's text sits between these rows of the picture.
constexpr int kLineTop = 236;
constexpr int kLineBottom = 272;
// What gives the address away: its words, its numbers and its "@" (read even where the
// letters around it come out wrong).
const std::vector<std::string> kPieces{"jane", "doe", "example", "555", "0100", "@"};

QImage contactCard() {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setPen(QColor(0x1d, 0x1d, 0x1f));
    QFont heading(QStringLiteral("DejaVu Sans"));
    heading.setPixelSize(40);
    heading.setBold(true);
    painter.setFont(heading);
    painter.drawText(QPointF(30, 70), QStringLiteral("Account card"));
    QFont body(QStringLiteral("DejaVu Sans"));
    body.setPixelSize(30);
    painter.setFont(body);
    painter.drawText(QPointF(30, 262), QStringLiteral("Contact: jane.doe@example.com +1 555 0100"));
    return image;
}

QImage wallpaperPicture() {
    QImage image(1600, 1000, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient ramp(0, 0, 1600, 1000);
    ramp.setColorAt(0, QColor(40, 90, 200));
    ramp.setColorAt(0.5, QColor(230, 120, 160));
    ramp.setColorAt(1, QColor(250, 220, 120));
    painter.fillRect(image.rect(), ramp);
    painter.setPen(QPen(QColor(255, 255, 255, 90), 18));
    for (int i = 0; i < 12; ++i) painter.drawEllipse(QPointF(800, 500), 90.0 * i, 60.0 * i);
    return image;
}

// The lower edge pulled up: below the cover, or through it (the cover reaches past the edge).
enum class Crop { none, belowTheCover, throughTheCover };
enum class Backdrop { none, gradient, wallpaper };

struct Case {
    Crop crop;
    Backdrop backdrop;
    TiltPreset tilt;
    double padding;
    double rotation;  // of the mark, radians
    RedactionKind kind;
};

std::string name(const Case& c);
void PrintTo(const Case& c, std::ostream* out) { *out << name(c); }

std::string name(const Case& c) {
    const char* crops[] = {"uncropped", "croppedBelow", "croppedThrough"};
    const char* backdrops[] = {"bare", "gradient", "wallpaper"};
    std::string out = std::string(crops[int(c.crop)]) + "_" + backdrops[int(c.backdrop)] + "_" +
                      std::string(foundation::json::enumName(c.tilt)) + "_pad" +
                      std::to_string(int(c.padding * 100)) + (c.rotation != 0 ? "_turned" : "") +
                      (c.kind == RedactionKind::pixelate ? "_pixelate" : "_blur");
    return out;
}

std::vector<Case> cases() {
    std::vector<Case> out;
    for (const Crop crop : {Crop::none, Crop::belowTheCover, Crop::throughTheCover})
        for (const Backdrop backdrop : {Backdrop::none, Backdrop::gradient, Backdrop::wallpaper})
            // The iso tilts turn the line too far for the recogniser to read it even uncovered.
            for (const TiltPreset tilt : {TiltPreset::flat, TiltPreset::left, TiltPreset::float_})
                for (const double padding : {0.0, 0.3})
                    for (const double rotation : {0.0, 0.012}) {
                        // Without a backdrop and a tilt the padding has no say.
                        if (backdrop == Backdrop::none && tilt == TiltPreset::flat && padding > 0)
                            continue;
                        out.push_back(
                            {crop, backdrop, tilt, padding, rotation,
                             rotation == 0 ? RedactionKind::blur : RedactionKind::pixelate});
                    }
    return out;
}

// The white margin round a deepened picture.
constexpr int kMargin = 40;

// The picture in grey with every shade's distance from white made `factor` times as large, and
// a white margin round it: text left faint under a translucent cover, or cut by the picture's
// edge, becomes text the recogniser finds.
QImage deepened(const QImage& picture, int factor) {
    QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    for (int y = 0; y < grey.height(); ++y) {
        uchar* row = grey.scanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            row[x] = uchar(std::max(0, 255 - factor * (255 - row[x])));
    }
    QImage framed(grey.width() + 2 * kMargin, grey.height() + 2 * kMargin,
                  QImage::Format_Grayscale8);
    framed.fill(255);
    QPainter(&framed).drawImage(kMargin, kMargin, grey);
    return framed;
}

// The smallest rectangle holding every pixel at which two pictures of one size differ by more
// than a faint shade.
QRect differingArea(const QImage& a, const QImage& b) {
    const QImage first = a.convertToFormat(QImage::Format_RGB32);
    const QImage second = b.convertToFormat(QImage::Format_RGB32);
    QRect area;
    for (int y = 0; y < first.height(); ++y) {
        const auto* one = reinterpret_cast<const QRgb*>(first.constScanLine(y));
        const auto* other = reinterpret_cast<const QRgb*>(second.constScanLine(y));
        for (int x = 0; x < first.width(); ++x) {
            const int apart = std::max({std::abs(qRed(one[x]) - qRed(other[x])),
                                        std::abs(qGreen(one[x]) - qGreen(other[x])),
                                        std::abs(qBlue(one[x]) - qBlue(other[x]))});
            if (apart > 24) area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

// A picture's recognised lines, in lower case: those read over an area and the others.
struct Reading {
    std::string over;
    std::string elsewhere;
};

class RedactionSaveTest : public EditorModelTest, public testing::WithParamInterface<Case> {
protected:
    // The lines of `image` read over `area` (in pixels of `image` shifted by `offset`) and the
    // others; without an area every line counts as over it.
    Reading read(const QImage& image, const QRect& area = {}, QPoint offset = {}) {
        const auto text = m_text.recognize(image, {}, {});
        EXPECT_TRUE(text.has_value());
        Reading reading;
        if (text)
            for (const auto& line : text->lines) {
                std::string words = line.text + "\n";
                std::ranges::transform(words, words.begin(),
                                       [](unsigned char c) { return std::tolower(c); });
                const bool over = area.isNull() || line.box.translated(-offset).intersects(area);
                (over ? reading.over : reading.elsewhere) += words;
            }
        return reading;
    }

    static platform::TesseractTextRecognizer m_text;
};

platform::TesseractTextRecognizer RedactionSaveTest::m_text;

TEST_P(RedactionSaveTest, TheSavedPictureHoldsNoPartOfTheAddress) {
    const Case& c = GetParam();
    const fs::path picture = root() / "in" / "card.png";
    fs::create_directories(picture.parent_path());
    ASSERT_TRUE(contactCard().save(QString::fromStdString(picture.string())));
    const fs::path shot = m_history->addScreenshot(picture).value();
    m_model->load(shot);
    ASSERT_EQ(m_model->imageSize(), QSizeF(kWidth, kHeight));

    // The cover over the line with room to spare, as a hand-drawn one is: from 14 pixels
    // above the line's text to 8 above the picture's lower edge.
    AnnoShape cover;
    cover.id = AnnoShapeID{"cover"};
    cover.x = 14;
    cover.y = kLineTop - 14;
    cover.rotation = c.rotation;
    cover.kind = RedactionProps{
        .kind = c.kind, .w = kWidth - 28.0, .h = kHeight - 8.0 - cover.y, .density = 0.55};
    m_model->engine().replaceDocument({cover}, {});

    if (c.crop != Crop::none) {
        const double bottom = c.crop == Crop::belowTheCover ? kHeight - 4.0 : kLineBottom + 4.0;
        m_model->beginCrop();
        m_model->setCropRect({0, 0, 1, bottom / kHeight});
        m_model->applyCrop();
        ASSERT_LT(m_model->imageSize().height(), kHeight);
    }

    AnnotationBackgroundSettings look;
    look.padding = c.padding;
    if (c.backdrop == Backdrop::gradient) {
        look.style =
            AnnotationBackgroundStyle::gradient(AnnotationBackgroundGradient::presets()[3]);
    } else if (c.backdrop == Backdrop::wallpaper) {
        const fs::path wallpaper = root() / "in" / "wallpaper.png";
        ASSERT_TRUE(wallpaperPicture().save(QString::fromStdString(wallpaper.string())));
        look.style = AnnotationBackgroundStyle::customWallpaper({wallpaper});
    }
    look.camera = camera(c.tilt);
    m_model->setBackgroundSettings(look);

    const auto saved = saveAndWait();
    ASSERT_TRUE(saved) << saved.error().description;
    ASSERT_TRUE(*saved);
    QImage file(QString::fromStdString((**saved).string()));
    ASSERT_FALSE(file.isNull());
    if (const char* keep = std::getenv("KC_REDACTION_SAVES")) {
        file.save(QString::fromStdString((fs::path(keep) / (name(c) + ".png")).string()));
    }

    // Where the address lies in the saved picture: what its line changes in the same picture
    // and look without the cover.
    const auto bare = loadFullResolutionImage(*m_model->baseImageURL(), m_codec);
    ASSERT_TRUE(bare);
    const auto plain = renderFlattenedImage(*bare, {}, look);
    ASSERT_TRUE(plain);
    QImage lineless = *bare;
    QPainter(&lineless).fillRect(0, kLineTop - 6, kWidth, kHeight, Qt::white);
    const auto cardOnly = renderFlattenedImage(lineless, {}, look);
    ASSERT_TRUE(cardOnly);
    ASSERT_EQ(plain->size(), file.size());
    const QRect address = differingArea(*plain, *cardOnly);
    ASSERT_FALSE(address.isEmpty());

    // Only what is read over the address can give it away. Elsewhere the recogniser makes an
    // "@" of shapes that hold no text: the picture's rounded corner beside the cover's edge,
    // the tilted picture's edge on a backdrop, a wallpaper's rings.
    const Reading readings[] = {read(file, address),
                                read(deepened(file, 1), address, {kMargin, kMargin}),
                                read(deepened(file, 3), address, {kMargin, kMargin})};
    std::string words;
    std::string elsewhere;
    for (const Reading& reading : readings) {
        words += reading.over;
        elsewhere += reading.elsewhere;
    }
    for (const std::string& piece : kPieces) {
        EXPECT_EQ(words.find(piece), std::string::npos)
            << piece << " is readable over the address in:\n"
            << words << "\nand beside it:\n"
            << elsewhere;
    }

    // The same picture and look without the cover reads: the recogniser sees this layout.
    const std::string control = read(*plain).over;
    EXPECT_NE(control.find("example"), std::string::npos) << "unreadable even uncovered:\n"
                                                          << control;
}

INSTANTIATE_TEST_SUITE_P(Combinations, RedactionSaveTest, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) { return name(info.param); });

}  // namespace
}  // namespace annotation
