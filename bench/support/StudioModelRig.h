#pragma once

#include <filesystem>

#include "foundation/AtomicFile.h"
#include "foundation/Clock.h"
#include "foundation/SerialQueue.h"
#include "platform/Defaults.h"
#include "platform/fake/FakeMainThreadPoster.h"
#include "platform/fake/FakeMovieAssetProbe.h"
#include "studio/model/StudioModelServices.h"
#include "support/TemporaryStorageRoot.h"

namespace bench_support {

// What a Studio model runs on in a benchmark: a fresh storage root holding a recording session
// folder with a stand-in "screen.mov" (the benchmark writes the rest and tells `probe` the
// movies' facts), a fake clock, and a main-thread poster and serial queue that `settle` runs dry.
struct StudioModelRig {
    explicit StudioModelRig(const char* queueName) : queue{queueName} {
        std::filesystem::create_directories(session);
        (void)foundation::writeFileAtomically(session / "screen.mov", "movie");
    }

    studio::StudioModelServices services() {
        studio::StudioModelServices services{clock, clock, poster, queue, probe, defaults};
        services.temporaryFolder = root.path();
        return services;
    }

    // Runs the queue and the poster until a round posts nothing more (at most 20 rounds).
    void settle() {
        for (int round = 0; round < 20; ++round) {
            queue.drain();
            if (poster.drain() == 0) return;
        }
    }

    TemporaryStorageRoot root;
    std::filesystem::path session = root.path() / "2025-03-05-14-07-09.zephyrsnaprec";
    foundation::FakeClock clock;
    platform::FakeMainThreadPoster poster;
    platform::FakeMovieAssetProbe probe;
    platform::Defaults defaults{root.path() / "settings.json"};
    foundation::SerialQueue queue;
};

}  // namespace bench_support
