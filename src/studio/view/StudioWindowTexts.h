#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "foundation/Uuid.h"
#include "studio/document/RecordingClipTimeline.h"
#include "studio/document/RecordingPieceLook.h"
#include "studio/timeline/StudioTimelineScale.h"  // studioClockText

// The small rules of the Studio window that need no widget: its texts, the clip stepping of
// the timeline and the labels of per-clip cameras.
namespace studio {

// A duration in whole seconds, rounded down: "01:05" under an hour, "1:02:03" from one on; a
// negative or non-finite duration reads "00:00". (The side panel's clock to the tenth, given
// the same name elsewhere, is `ui::clockTenthsText`: one name can't carry both rules.)
std::string studioClockText(double seconds);

// The breadcrumb's detail: none before loading; else the clock text of the duration, with
// " · Edited" while unsaved, " · Saved" once an edit file exists, alone otherwise.
std::optional<std::string> studioBreadcrumbDetail(bool isLoaded, double duration, bool hasUnsavedChanges,
                                                  bool hasNoSavedEdit);

// The Studio window's title as a kind of window, shown until a recording names it.
inline constexpr const char* kStudioSceneTitle = "Kestrel Capture Recording Editor";
// The window manager's title: the recording's title (the kind's title while it has none), with
// " - Edited" while unsaved.
std::string studioWindowTitle(const std::string& title, bool hasUnsavedChanges);

// A progress fraction as a percentage: ×100 rounded half away from zero, then "%" ("42%").
std::string studioPercentText(double progress);

// The page's detail when the folder of the recording `title` went while it was open.
std::string studioFolderGoneDetail(const std::string& title);

// The share link opens only as a web address: a link from the server with any other scheme
// (a file, a program's own scheme) is copied but never handed to the desktop to open.
bool isOpenableShareLink(const std::string& link);

// The help of the "Exported" button: the GIF or the video, by the file's extension in any case.
std::string exportedFileHelp(const std::filesystem::path& file);

// The short name of each per-clip camera the timeline shows; clips that keep the base camera
// have no entry.
std::map<foundation::Uuid, std::string> clipCameraLabels(const PieceLookTable& looks);


}  // namespace studio
