#include "annotation/editor/LookMemory.h"

#include <gtest/gtest.h>

#include "platform/Defaults.h"
#include "settings/Settings.h"

namespace annotation {
namespace {

AnnotationBackgroundSettings sampleLook() {
    AnnotationBackgroundSettings look;
    look.style = AnnotationBackgroundStyle::solid({"custom", "Custom", 0.2, 0.4, 0.6, 1});
    look.padding = 0.14;
    look.aspectRatio = AnnotationBackgroundAspectRatio::sixteenNine;
    look.camera.tiltXDegrees = 10;
    return look;
}

TEST(LookMemoryTest, RoundTripsAndReadsGarbageAsNothing) {
    platform::Defaults defaults;
    EXPECT_FALSE(readLookMemory(defaults));
    writeLookMemory(defaults, sampleLook());
    EXPECT_EQ(readLookMemory(defaults), sampleLook());
    const std::string bytes = settings::read(defaults, settings::lookMemory)->bytes;
    EXPECT_EQ(bytes.find('\n'), std::string::npos) << "compact JSON";

    settings::write(defaults, settings::lookMemory, foundation::Data{"{not json"});
    EXPECT_FALSE(readLookMemory(defaults));
    EXPECT_EQ(settings::read(defaults, settings::lookMemory)->bytes, "{not json") << "left in place";
    writeLookMemory(defaults, AnnotationBackgroundSettings{});
    EXPECT_EQ(readLookMemory(defaults), AnnotationBackgroundSettings{});
}

TEST(LookMemoryTest, WriterWritesAtMostEveryHalfSecondAndTheLastLook) {
    platform::Defaults defaults;
    foundation::FakeClock clock;
    int writes = 0;
    QObject::connect(&defaults, &platform::Defaults::changed, [&writes] { ++writes; });
    AnnotationBackgroundSettings look = sampleLook();
    {
        LookMemoryWriter writer(defaults, clock, clock);
        for (int step = 0; step < 20; ++step) {
            look.padding = 0.01 * step;
            writer.remember(look);
            clock.advance(0.05);
        }
        EXPECT_LE(writes, 3);
        look.padding = 0.25;
        writer.remember(look);
    }
    EXPECT_EQ(readLookMemory(defaults)->padding, 0.25) << "the end of a drag writes the last look";
}

}  // namespace
}  // namespace annotation
