#include "library/HistoryIndexDamage.h"

#include <algorithm>
#include <cctype>

#include "foundation/Json.h"
#include "foundation/Paths.h"
#include "library/HistoryFiles.h"

namespace library {

namespace json = foundation::json;

HistoryIndexEntries historyIndexEntryTexts(std::string_view text) {
    HistoryIndexEntries entries;
    const std::size_t start = text.find('[');
    if (start == std::string_view::npos) return entries;
    int depth = 0;
    bool inString = false;
    std::size_t entryStart = 0;
    for (std::size_t i = start + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (depth++ == 0) entryStart = i;
        } else if ((c == '}' || c == ']') && depth > 0) {
            if (--depth == 0) entries.texts.push_back(text.substr(entryStart, i + 1 - entryStart));
        } else if (c == ']' && depth == 0) {
            return entries;
        }
    }
    if (depth > 0) entries.texts.push_back(text.substr(entryStart));
    entries.isCutShort = true;
    return entries;
}

namespace {

// Where the value of `"key":` begins in an entry's text, past blanks; npos when the key isn't
// there. The first occurrence that is followed by a colon counts.
std::size_t valueOf(std::string_view text, std::string_view key) {
    const std::string quoted = "\"" + std::string(key) + "\"";
    for (std::size_t at = text.find(quoted); at != std::string_view::npos; at = text.find(quoted, at + 1)) {
        std::size_t i = at + quoted.size();
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        if (i >= text.size() || text[i] != ':') continue;
        ++i;
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
        return i;
    }
    return std::string_view::npos;
}

// The string value of a key, unescaped; none where it doesn't read as a JSON string (a byte
// that isn't UTF-8, the text cut inside it).
std::optional<std::string> stringValue(std::string_view text, std::string_view key) {
    const std::size_t at = valueOf(text, key);
    if (at == std::string_view::npos || at >= text.size() || text[at] != '"') return std::nullopt;
    std::size_t end = at + 1;
    while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
    if (end >= text.size()) return std::nullopt;  // cut inside the value
    if (auto parsed = json::parse(text.substr(at, end + 1 - at)); parsed && parsed->is_string()) {
        return parsed->get<std::string>();
    }
    return std::nullopt;
}

std::string quotedList(const std::vector<std::string>& names) {
    constexpr std::size_t kShown = 2;
    std::string text;
    const std::size_t shown = std::min(names.size(), kShown);
    for (std::size_t i = 0; i < shown; ++i) {
        if (i > 0) text += i + 1 == shown && names.size() <= kShown ? " and " : ", ";
        text += "\u201C" + names[i] + "\u201D";
    }
    if (names.size() > kShown) text += " and " + std::to_string(names.size() - kShown) + " more";
    return text;
}

std::string counted(std::size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

}  // namespace

LostHistoryEntry lostHistoryEntry(std::string_view entryText) {
    LostHistoryEntry entry;
    if (auto name = stringValue(entryText, "displayName")) {
        // Blanks only were never a name: the capture showed its automatic title.
        if (std::ranges::any_of(*name, [](unsigned char c) { return !std::isspace(c); })) entry.name = std::move(*name);
    }
    entry.hasLink = valueOf(entryText, "cloudURL") != std::string_view::npos;
    // By the file's name where it tells (only pictures come back by themselves), else by the
    // kind the entry says.
    const std::optional<std::string> file = stringValue(entryText, "fileName");
    if (valueOf(entryText, "recordingSessionPath") != std::string_view::npos) {
        entry.kind = LostHistoryEntry::Kind::recording;
    } else if (file && fs::path(*file).has_extension() ? !isPictureFile(*file)
                                                       : stringValue(entryText, "kind") == "video") {
        entry.kind = LostHistoryEntry::Kind::video;
    }
    return entry;
}

std::string headline(const HistoryLoadProblem& problem) {
    return problem.readError ? "The Library's list couldn't be read" : "The Library's list was damaged";
}

std::string describe(const HistoryLoadProblem& problem) {
    if (problem.readError) {
        return "\u201Chistory.json\u201D couldn't be read (" + *problem.readError +
               "). It is left as it is, and the Library shows only what it finds until it can be read.";
    }
    std::string text;
    if (!problem.lost) {
        text = "The list couldn't be read; the pictures in its folder are back under their file names.";
    } else {
        const auto& lost = *problem.lost;
        std::vector<std::string> names;
        std::size_t links = 0;
        std::size_t pictures = 0;
        std::size_t videos = 0;
        for (const auto& entry : lost) {
            if (entry.name) names.push_back(*entry.name);
            links += entry.hasLink ? 1 : 0;
            pictures += entry.kind == LostHistoryEntry::Kind::picture ? 1 : 0;
            videos += entry.kind == LostHistoryEntry::Kind::video ? 1 : 0;
        }
        if (problem.isCutShort) text = lost.empty() ? "The list ends early: entries at its end are lost." : "The list ends early, and ";
        if (!lost.empty()) {
            text += counted(lost.size(), "entry", "entries") + " couldn't be read";
            std::string gone;
            if (!names.empty()) gone = std::string(names.size() == 1 ? "the name " : "the names ") + quotedList(names);
            if (links > 0) gone += (gone.empty() ? "" : " and ") + counted(links, "share link", "share links");
            const bool one = names.size() + links == 1;
            text += gone.empty() ? "." : ": " + gone + (one ? " is" : " are") + " lost.";
        }
        // Several pictures, or any of those after where the list ends.
        if (pictures == 1 && !problem.isCutShort) {
            text += " Its picture is back under its file name.";
        } else if (pictures > 0 || problem.isCutShort) {
            text += " Their pictures are back under their file names.";
        }
        if (videos > 0) text += " " + counted(videos, "video stays", "videos stay") + " in the History folder, unlisted.";
    }
    if (problem.keptCopy) text += " The old list is kept in " + foundation::homeAbbreviated(problem.keptCopy->parent_path()) + ".";
    return text;
}

}  // namespace library
