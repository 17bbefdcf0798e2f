#pragma once

#include <cstddef>

namespace library {

class ScreenshotHistoryStore;

// What the launch put right in the storage.
struct HistoryRecoveryReport {
    std::size_t tightened = 0;          // files and folders made private
    std::size_t recoveredFromTemp = 0;  // captures moved out of dead processes' temp folders
    std::size_t indexed = 0;            // pictures in "History" entered again
};

// Makes the storage root, its folders and the files holding captures private (folders 0700,
// files 0600); a symbolic link is never followed.
std::size_t makeStoragePrivate();

// The launch's repair of what an earlier run left when it was killed or its disk was full:
// makes the storage private, moves every capture out of the private temp folders of processes
// that no longer run into "History" (then removes those folders), removes index writes and
// copies cut short, and enters every picture in "History" that no row names. Call once at
// launch, on the main thread, after the store has loaded.
HistoryRecoveryReport recoverHistoryAtLaunch(ScreenshotHistoryStore& store);

}  // namespace library
