#include "recorder/PointerCaptureFile.h"

#include <array>

#include <gtest/gtest.h>

#include "recorder/RecordingSession.h"

namespace recorder {
namespace {

std::expected<PointerCaptureFile, foundation::json::DecodeError> read(const std::string& json) {
    return RecordingSession::decode<PointerCaptureFile>(json);
}

TEST(PointerCaptureFile, EmptyObjectTakesDefaultsAndWritesEveryKey) {
    const auto file = read("{}");
    ASSERT_TRUE(file.has_value()) << file.error().description;
    EXPECT_EQ(*file, PointerCaptureFile{});
    EXPECT_EQ(file->formatVersion, 1);
    EXPECT_FALSE(file->isSanitized);
    EXPECT_EQ(RecordingSession::encode(*file).value(),
              R"({"artwork":[],"formatVersion":1,"isSanitized":false,"keystrokes":[],"presses":[],"travel":[]})");
}

TEST(PointerCaptureFile, FullFileRoundTripsInSortedKeyOrder) {
    PointerCaptureFile file;
    file.travel = {{0.5, 0.25, 0.75, PointerTravelSample::PointerTravelKind::drag, "arrow"},
                   {1.0, 0.3, 0.7, PointerTravelSample::PointerTravelKind::move, std::nullopt}};
    file.presses = {{0.5, 0.25, 0.75, 0, PointerPressEvent::PressPhase::down, std::nullopt}};
    file.keystrokes = {{2.0, {"command", "shift"}, "K"}};
    file.artwork = {{"arrow", foundation::Data{std::string("\x89PNG\r\n\x1a\n\0\xff", 10)}, {3, 4}, {32, 32}}};
    file.isSanitized = true;

    const std::string bytes = RecordingSession::encode(file).value();
    EXPECT_EQ(bytes,
              R"({"artwork":[{"anchorPoint":{"x":3,"y":4},"artworkID":"arrow","imageData":"iVBORw0KGgoA\/w==",)"
              R"("referenceSize":{"height":32,"width":32}}],"formatVersion":1,"isSanitized":true,)"
              R"("keystrokes":[{"key":"K","modifiers":["command","shift"],"time":2}],)"
              R"("presses":[{"button":0,"phase":"down","time":0.5,"x":0.25,"y":0.75}],)"
              R"("travel":[{"artworkID":"arrow","kind":"drag","time":0.5,"x":0.25,"y":0.75},)"
              R"({"kind":"move","time":1,"x":0.3,"y":0.7}]})");
    EXPECT_EQ(read(bytes).value(), file);
}

// A press on the program's own window carries the mark; others leave the key out, so files
// read the same whether written before the mark existed or after.
TEST(PointerCaptureFile, OwnWindowMarkIsAnOptionalKey) {
    PointerCaptureFile file;
    file.presses = {{0.5, 0.5, 0.01, 0, PointerPressEvent::PressPhase::down, std::nullopt, true},
                    {0.6, 0.5, 0.01, 0, PointerPressEvent::PressPhase::up, std::nullopt, true},
                    {2.0, 0.3, 0.6, 0, PointerPressEvent::PressPhase::down, std::nullopt, std::nullopt}};
    const std::string bytes = RecordingSession::encode(file).value();
    EXPECT_NE(bytes.find(R"({"button":0,"onOwnWindow":true,"phase":"down","time":0.5,"x":0.5,"y":0.01})"),
              std::string::npos)
        << bytes;
    EXPECT_NE(bytes.find(R"({"button":0,"phase":"down","time":2,"x":0.3,"y":0.6})"), std::string::npos) << bytes;
    EXPECT_EQ(read(bytes).value(), file);

    const auto older = read(R"({"presses":[{"time":1,"x":0,"y":0,"button":0,"phase":"down"}]})");
    ASSERT_TRUE(older.has_value());
    EXPECT_EQ(older->presses.at(0).onOwnWindow, std::nullopt);
}

TEST(PointerCaptureFile, KeyPressesStayInMemory) {
    PointerCaptureFile file;
    file.keyPresses = std::vector<double>{};
    const auto back = read(RecordingSession::encode(file).value()).value();
    EXPECT_EQ(back.keyPresses, std::nullopt);
    EXPECT_NE(back, file);  // an absent list never equals a present one, even an empty one
}

TEST(PointerCaptureFile, LenientTopStrictElements) {
    const auto sample = read(R"({"travel":[{"time":1,"x":0.5,"y":0.5}],"presses":null,"extra":true})");
    ASSERT_TRUE(sample.has_value()) << sample.error().description;
    EXPECT_EQ(sample->travel.at(0).kind, PointerTravelSample::PointerTravelKind::move);
    EXPECT_EQ(sample->travel.at(0).artworkID, std::nullopt);

    // One element that can't be read is left out of its list (a required key missing or
    // unreadable), or keeps the default of the one value that can't be (an unknown kind); the
    // rest of the file reads.
    struct Case {
        const char* name;
        const char* json;
        std::array<std::size_t, 4> counts;  // travel, presses, keystrokes, artwork
    };
    const Case cases[] = {
        {"unknown kind", R"({"travel":[{"time":1,"x":0.5,"y":0.5},{"time":2,"x":0.5,"y":0.5,"kind":"hover"}]})", {2, 0, 0, 0}},
        {"unknown phase", R"({"presses":[{"time":1,"x":0,"y":0,"button":0,"phase":"held"},{"time":1,"x":0,"y":0,"button":0,"phase":"up"}]})", {0, 1, 0, 0}},
        {"press without button", R"({"travel":[{"time":1,"x":0.5,"y":0.5}],"presses":[{"time":1,"x":0,"y":0,"phase":"up"}]})", {1, 0, 0, 0}},
        {"keystroke without key", R"({"keystrokes":[{"time":1,"modifiers":[]},{"time":2,"modifiers":[],"key":"K"}]})", {0, 0, 1, 0}},
        {"bad base64", R"({"artwork":[{"artworkID":"a","imageData":"***","anchorPoint":{"x":0,"y":0},"referenceSize":{"width":1,"height":1}}]})", {0, 0, 0, 0}},
        {"anchor without y", R"({"artwork":[{"artworkID":"a","imageData":"","anchorPoint":{"x":0},"referenceSize":{"width":1,"height":1}}]})", {0, 0, 0, 0}},
        {"travel not an array", R"({"travel":{},"keystrokes":[{"time":2,"modifiers":[],"key":"K"}]})", {0, 0, 1, 0}},
        {"sanitized as text", R"({"isSanitized":"yes","travel":[{"time":1,"x":0.5,"y":0.5}]})", {1, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto file = read(c.json);
        ASSERT_TRUE(file.has_value()) << file.error().description;
        EXPECT_EQ((std::array{file->travel.size(), file->presses.size(), file->keystrokes.size(), file->artwork.size()}),
                  c.counts);
        EXPECT_FALSE(file->isSanitized);
    }
    EXPECT_EQ(read(R"({"travel":[{"time":1,"x":0.5,"y":0.5,"kind":"hover"}]})")->travel.at(0).kind,
              PointerTravelSample::PointerTravelKind::move);
    EXPECT_FALSE(read(R"([{"time":1}])").has_value());
}

}  // namespace
}  // namespace recorder
