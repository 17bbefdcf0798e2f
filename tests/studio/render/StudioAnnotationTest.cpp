#include "studio/render/StudioAnnotation.h"

#include <QImage>
#include <QTemporaryDir>
#include <filesystem>

#include <gtest/gtest.h>

#include "studio/render/StudioAnnotationTiming.h"

namespace {

namespace json = foundation::json;
using namespace studio::render;

std::expected<StudioAnnotation, json::DecodeError> decodeText(const std::string& text) {
    return json::Coder<StudioAnnotation>::decode(json::Value::parse(text), json::Coding::Session,
                                                 json::ObjectReader::rootPath());
}

json::Value encodeMark(const StudioAnnotation& mark) {
    return json::Coder<StudioAnnotation>::encode(mark, json::Coding::Session);
}

TEST(StudioAnnotationTest, MinimalRecordTakesDefaults) {
    const auto mark = decodeText(R"({"kind":"box","start":1,"end":2})");
    ASSERT_TRUE(mark);
    EXPECT_EQ(mark->kind, StudioAnnotationKind::box);
    EXPECT_EQ(mark->rect, (studio::UnitRect{0.35, 0.35, 0.3, 0.2}));
    EXPECT_EQ(mark->tail, (studio::UnitPoint{0.35, 0.62}));
    EXPECT_EQ(mark->color, StudioAnnotationColor::red);
    EXPECT_EQ(mark->size, 1.0);
    EXPECT_FALSE(mark->imageName);
    EXPECT_EQ(mark->frameStyle, StudioImageFrame::clean);
    EXPECT_EQ(mark->cornerRoundness, 0.12);
    EXPECT_EQ(mark->animation, StudioAnnotationAnimation::none);
    EXPECT_NE(mark->id, decodeText(R"({"kind":"box","start":1,"end":2})")->id);  // a new identity each time
}

TEST(StudioAnnotationTest, StrictAndLenientKeys) {
    struct Case {
        const char* name;
        const char* json;
        bool decodes;
    } cases[] = {
        {"unknown animation reads as none", R"({"kind":"text","start":0,"end":1,"animation":"spin"})", true},
        {"mistyped animation reads as none", R"({"kind":"text","start":0,"end":1,"animation":4})", true},
        {"unknown colour reads as red", R"({"kind":"text","start":0,"end":1,"color":"pink"})", true},
        {"unknown kind fails", R"({"kind":"circle","start":0,"end":1})", false},
        {"unknown frame reads as clean", R"({"kind":"image","start":0,"end":1,"frameStyle":"gold"})", true},
        {"missing end fails", R"({"kind":"text","start":0})", false},
        {"mistyped point reads as the default", R"({"kind":"arrow","start":0,"end":1,"head":"x"})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto mark = decodeText(c.json);
        EXPECT_EQ(mark.has_value(), c.decodes);
        if (mark) {
            const StudioAnnotation plain;
            EXPECT_EQ(mark->animation, StudioAnnotationAnimation::none);
            EXPECT_EQ(mark->color, plain.color);
            EXPECT_EQ(mark->frameStyle, plain.frameStyle);
            EXPECT_EQ(mark->head, plain.head);
        }
    }
}

TEST(StudioAnnotationTest, PictureKeysOnlyForPictures) {
    StudioAnnotation box;
    box.kind = StudioAnnotationKind::box;
    box.imageName = "image-1.png";
    box.cornerRoundness = 0.3;
    const json::Value stored = encodeMark(box);
    for (const char* key : {"imageName", "frameStyle", "cornerRoundness", "imageOpacity"}) {
        EXPECT_FALSE(stored.contains(key)) << key;
    }
    const auto back = json::Coder<StudioAnnotation>::decode(stored, json::Coding::Session, json::ObjectReader::rootPath());
    ASSERT_TRUE(back);
    EXPECT_NE(*back, box);  // the box's picture fields are not kept
    box.imageName.reset();
    box.cornerRoundness = 0.12;
    EXPECT_EQ(*back, box);

    StudioAnnotation picture;
    picture.kind = StudioAnnotationKind::image;
    picture.frameStyle = StudioImageFrame::glow;
    const json::Value pictureStored = encodeMark(picture);
    EXPECT_FALSE(pictureStored.contains("imageName"));
    EXPECT_EQ(pictureStored["frameStyle"], "glow");
    EXPECT_EQ(pictureStored["rect"], json::Value::parse("[[0.35,0.35],[0.3,0.2]]"));
}

TEST(StudioAnnotationTest, EffectiveAnimationAndLabelColours) {
    StudioAnnotation mark;
    mark.animation = StudioAnnotationAnimation::typewriter;
    EXPECT_EQ(mark.effectiveAnimation(), StudioAnnotationAnimation::typewriter);
    mark.kind = StudioAnnotationKind::arrow;
    EXPECT_EQ(mark.effectiveAnimation(), StudioAnnotationAnimation::fade);
    mark.kind = StudioAnnotationKind::spotlight;
    mark.animation = StudioAnnotationAnimation::pop;
    EXPECT_EQ(mark.effectiveAnimation(), StudioAnnotationAnimation::fade);

    for (auto color : {StudioAnnotationColor::yellow, StudioAnnotationColor::orange, StudioAnnotationColor::white}) {
        EXPECT_EQ(labelColor(color).red, 0.07) << title(color);
    }
    for (auto color : {StudioAnnotationColor::red, StudioAnnotationColor::green, StudioAnnotationColor::blue,
                       StudioAnnotationColor::purple, StudioAnnotationColor::black}) {
        EXPECT_EQ(labelColor(color).red, 1.0) << title(color);
    }
    EXPECT_EQ(title(StudioAnnotationColor::purple), "Purple");
}

TEST(StudioAnnotationTest, MovingKeepsMarksNearThePicture) {
    StudioAnnotation box;
    box.kind = StudioAnnotationKind::box;
    box.rect = {0.1, 0.1, 0.4, 0.2};
    EXPECT_DOUBLE_EQ(box.moved(2, 0).rect.x, 0.8);
    EXPECT_DOUBLE_EQ(box.moved(-1, 0).rect.x, -0.2);
    EXPECT_DOUBLE_EQ(box.moved(-1, 0).rect.width, 0.4);

    StudioAnnotation arrow;
    arrow.kind = StudioAnnotationKind::arrow;
    arrow.tail = {0.6, 0.5};
    arrow.head = {0.8, 0.5};
    const auto pushed = arrow.moved(0.5, 0);
    EXPECT_EQ(pushed.tail, (studio::UnitPoint{1.0, 0.5}));
    EXPECT_EQ(pushed.head, (studio::UnitPoint{1.0, 0.5}));

    StudioAnnotation label;
    label.center = {0.9, 0.1};
    EXPECT_EQ(label.moved(0.5, -0.5).center, (studio::UnitPoint{1.0, 0.0}));
}

TEST(StudioAnnotationTest, PictureStoreSearchesFoldersInOrderAndOnlyPlainNames) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const std::filesystem::path root = temp.path().toStdString();
    const auto first = root / "first";
    const auto second = root / "second";
    std::filesystem::create_directories(first);
    std::filesystem::create_directories(second);
    QImage red(4, 4, QImage::Format_ARGB32_Premultiplied);
    red.fill(Qt::red);
    QImage blue(3000, 60, QImage::Format_ARGB32_Premultiplied);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(QString::fromStdString((second / "shared.png").string())));

    StudioAnnotationImages store;
    store.addSearchDirectory(first);
    store.addSearchDirectory(second);
    store.addSearchDirectory(first);
    EXPECT_TRUE(store.image("missing.png").isNull());
    ASSERT_TRUE(red.save(QString::fromStdString((first / "missing.png").string())));
    EXPECT_EQ(store.image("missing.png").size(), QSize(4, 4));  // found once it exists

    const QImage big = store.image("shared.png");
    EXPECT_EQ(big.size(), QSize(2400, 48));
    ASSERT_TRUE(red.save(QString::fromStdString((first / "shared.png").string())));
    EXPECT_EQ(store.image("shared.png").size(), QSize(2400, 48));  // decoded once per name

    // An outside picture reached through the name is never read.
    ASSERT_TRUE(red.save(QString::fromStdString((root / "outside.png").string())));
    for (const char* name : {"../outside.png", "..", ".", "", "sub/outside.png"}) {
        EXPECT_TRUE(store.image(name).isNull()) << name;
    }
}

TEST(StudioAnnotationTimingTest, RampsAndTyping) {
    StudioAnnotation mark;
    mark.kind = StudioAnnotationKind::text;
    mark.start = 1;
    mark.end = 1.6;
    mark.animation = StudioAnnotationAnimation::fade;
    EXPECT_NEAR(rampDuration(mark), 0.2, 1e-12);
    EXPECT_NEAR(animationState(mark, 1.1).opacity, 0.875, 1e-9);
    EXPECT_EQ(animationState(mark, 1.0).opacity, 0);
    EXPECT_FALSE(isVisible(mark, 1.0));
    EXPECT_NEAR(animationState(mark, 1.2).opacity, 1, 1e-9);
    EXPECT_EQ(animationState(mark, 0.9).reveal, 0);

    mark.end = 11;
    EXPECT_NEAR(rampDuration(mark), 0.7, 1e-12);
    mark.animation = StudioAnnotationAnimation::none;
    mark.end = 4;
    EXPECT_NEAR(rampDuration(mark), 0.3, 1e-12);
    EXPECT_NEAR(animationState(mark, 1.15).opacity, 0.5, 1e-9);

    mark.animation = StudioAnnotationAnimation::typewriter;
    mark.end = 5;
    mark.text = std::string(40, 'x');
    EXPECT_NEAR(typingDuration(mark), 1.6, 1e-9);
    EXPECT_NEAR(entranceDuration(mark), 1.6, 1e-9);
    EXPECT_NEAR(animationState(mark, 1.8).reveal, 0.5, 1e-9);
    mark.text = "  \n ";
    EXPECT_NEAR(typingDuration(mark), rampDuration(mark), 1e-12);

    mark.end = mark.start + 0.0002;  // too short to ramp: full at once
    EXPECT_EQ(animationState(mark, mark.start).opacity, 1);
    mark.end = 0.5;  // ends before it starts: never shown
    EXPECT_FALSE(isVisible(mark, 0.75));
}

TEST(StudioAnnotationTimingTest, ATypingLabelShowsWholeCharactersOnly) {
    const struct {
        const char* name;
        QString text;
        double reveal;
        QString shown;
    } cases[] = {
        {"an emoji is a character", QStringLiteral("ab\U0001F600"), 0.75, QStringLiteral("ab")},
        {"an emoji shows whole", QStringLiteral("ab\U0001F600"), 1, QStringLiteral("ab\U0001F600")},
        {"an accent stays on its letter", QStringLiteral("e\u0301x"), 0.5, QStringLiteral("e\u0301")},
        {"a flag is one character", QStringLiteral("\U0001F1EB\U0001F1F7\U0001F1E9\U0001F1EA"), 0.5,
         QStringLiteral("\U0001F1EB\U0001F1F7")},
        {"nothing before typing starts", QStringLiteral("abc"), -0.5, QString()},
        {"plain letters by count", QStringLiteral("abcd"), 0.5, QStringLiteral("ab")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(typedText(c.text, c.reveal), c.shown);
    }
}

TEST(StudioAnnotationTimingTest, PopOvershootsAndSettles) {
    StudioAnnotation mark;
    mark.kind = StudioAnnotationKind::box;
    mark.animation = StudioAnnotationAnimation::pop;
    mark.start = 0;
    mark.end = 3;  // ramp 0.7
    EXPECT_NEAR(animationState(mark, 0).scale, 0.85, 1e-9);
    const auto mid = animationState(mark, 0.625 * 0.7);
    EXPECT_NEAR(mid.opacity, 1, 1e-9);
    EXPECT_GT(mid.scale, 1);
    EXPECT_NEAR(animationState(mark, 0.7).scale, 1, 1e-9);
    mark.animation = StudioAnnotationAnimation::slide;
    EXPECT_NEAR(animationState(mark, 0).offsetX, -0.06, 1e-12);
    mark.animation = StudioAnnotationAnimation::rise;
    EXPECT_NEAR(animationState(mark, 3).offsetY, 0.035, 1e-12);  // sinks back at the end
}

}  // namespace
