#include "capture/CaptureBarContent.h"

#include <gtest/gtest.h>

namespace capture {
namespace {

TEST(CaptureBarContentTest, TilesSayTheLockTheAreaAndTheDelay) {
    EXPECT_EQ(ratioTileTitle(AspectLock::free), "Ratio");
    EXPECT_EQ(ratioTileTitle(AspectLock::square), "1:1");
    EXPECT_EQ(ratioTileHelp(AspectLock::square), "Areas keep 1:1 - click to change (Shift)");
    EXPECT_EQ(sameAreaTitle(QRectF(10, 10, 799.5, 600.4)), "800 × 600");
    EXPECT_EQ(timerTitle(0), "Timer");
    EXPECT_EQ(timerTileHelp(0), "Add a timer");
    EXPECT_EQ(timerTitle(10), "10s");
    EXPECT_EQ(timerTileHelp(10), "Starts 10 seconds after you choose");
    EXPECT_EQ(timerChipHelp(10), "Starts 10 seconds after you click Record");
    EXPECT_EQ(timerRowTitle(0), "Off");
    EXPECT_EQ(timerRowTitle(5), "5 seconds");
    EXPECT_EQ(actionTiles()[0].help(), "Take a screenshot (↩)");
    EXPECT_EQ(actionTiles().size(), 5u);
}

TEST(CaptureBarContentTest, ShortDeviceNames) {
    struct Case {
        std::optional<QString> name;
        QString fallback;
        QString expected;
    };
    const Case cases[] = {
        {std::nullopt, "Camera", "Camera"},
        {QString(), "Mic", "Mic"},
        {"FaceTime HD Camera", "Camera", "FaceTime HD"},
        {" Camera", "Camera", " Camera"},  // the suffix alone stays
        {"USB Microphone", "Mic", "USB"},
        {"Blue Mic", "Mic", "Blue"},
        // Each suffix is tried once, in order: " Mic" only shows after " Camera" went.
        {"Studio Mic Camera", "Camera", "Studio"},
        {"Desk Camera Mic", "Camera", "Desk Camera"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.value_or("<none>").toStdString());
        EXPECT_EQ(shortDeviceName(c.name, c.fallback), c.expected);
    }
}

TEST(CaptureBarContentTest, DeviceListHeights) {
    EXPECT_EQ(deviceListHeight(300, 4), 140);   // three cameras and Off
    EXPECT_EQ(deviceListHeight(300, 13), 256);  // twelve microphones scroll
    EXPECT_EQ(deviceListHeight(100, 2), 60);
    EXPECT_EQ(deviceListHeight(300, 1), 35);    // Off alone
}

TEST(CaptureBarContentTest, MicrophoneChipFollowsChoiceAndHealth) {
    EXPECT_EQ(deviceChoice("", false), DeviceChoice::none);
    EXPECT_EQ(deviceChoice("usb-1", true), DeviceChoice::connected);
    EXPECT_EQ(deviceChoice("usb-1", false), DeviceChoice::missing);
    EXPECT_EQ(microphoneChipValue(DeviceChoice::missing, "USB"), "Not connected");
    EXPECT_EQ(cameraChipValue(DeviceChoice::none, ""), "Camera");
    EXPECT_EQ(cameraChipHelp(DeviceChoice::none, ""), "No camera - click to choose one");

    struct Case {
        MeterHealth health;
        std::optional<QString> status;
        QString help;
    };
    const Case cases[] = {
        {MeterHealth::waiting, std::nullopt, "Microphone: USB - the bars move when it hears you"},
        {MeterHealth::silent, "No sound",
         "USB isn't picking anything up. Say something; if it stays flat, choose another "
         "microphone or raise its input volume in system settings."},
        {MeterHealth::hearing, "Hearing you", "USB is hearing you - click to change"},
        {MeterHealth::crackling, "Crackling",
         "USB is crackling: it keeps sending bursts of noise. Kestrel Capture takes them out as "
         "it records, but another microphone will sound better."},
    };
    for (const auto& c : cases) {
        const auto status = microphoneStatus(c.health);
        EXPECT_EQ(status ? std::optional(status->text) : std::nullopt, c.status);
        EXPECT_EQ(microphoneChipHelp(DeviceChoice::connected, "USB", c.health), c.help);
    }
}

TEST(CaptureBarContentTest, RatioGlyphBoxes) {
    EXPECT_EQ(ratioGlyphSize(std::nullopt), QSizeF(20, 14));
    EXPECT_EQ(ratioGlyphSize(1.0), QSizeF(22, 22));
    EXPECT_NEAR(ratioGlyphSize(16.0 / 9).height(), 12.375, 1e-9);
    EXPECT_NEAR(ratioGlyphSize(9.0 / 16).width(), 12.375, 1e-9);
    EXPECT_NEAR(ratioGlyphSize(0.8).width(), 17.6, 1e-9);
}

}  // namespace
}  // namespace capture
