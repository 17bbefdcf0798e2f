#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace library {

namespace fs = std::filesystem;

// The text of every entry at the top level of an index's list, in order: each object by its
// matching braces outside strings (so damage inside one entry costs that entry only), and one
// cut short at the end. Whether each parses is for the caller to find out.
struct HistoryIndexEntries {
    std::vector<std::string_view> texts;
    bool isCutShort = false;  // the list never closes: what followed is gone
};
HistoryIndexEntries historyIndexEntryTexts(std::string_view text);

// What an entry of the index that couldn't be taken held, read as far as its text allows.
struct LostHistoryEntry {
    // A picture (a GIF too, and an entry too damaged to tell) comes back at the next launch's
    // look through "History"; a movie there stays unlisted; a recording keeps its folder's card.
    enum class Kind { picture, video, recording };
    Kind kind = Kind::picture;
    std::optional<std::string> name;  // the name the user gave the capture
    bool hasLink = false;             // it had a share link
};
LostHistoryEntry lostHistoryEntry(std::string_view entryText);

// What the load of "history.json" couldn't take, told to the user once at launch.
struct HistoryLoadProblem {
    // Entries lost; none when the index was unreadable as a whole and nothing of it is known.
    std::optional<std::vector<LostHistoryEntry>> lost;
    // The list ends early, so entries after the last one read may be gone without a trace.
    bool isCutShort = false;
    // The index as it was, kept aside; none when it couldn't be copied (it is then left alone).
    std::optional<fs::path> keptCopy;
    // Why the index couldn't be read at all (a denied permission), when that was the trouble.
    std::optional<std::string> readError;
};

// The notice's title: the list couldn't be read, or it was damaged.
std::string headline(const HistoryLoadProblem& problem);
// The notice's sentences, short enough for a prompt's three lines: what was lost (names given,
// share links, videos no longer listed), what comes back, and the folder the old index is kept
// in (its file's name is in the log).
std::string describe(const HistoryLoadProblem& problem);

}  // namespace library
