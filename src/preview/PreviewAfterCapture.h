#pragma once

#include <filesystem>

#include <QImage>

#include "capture/StillCapturer.h"
#include "foundation/Uuid.h"

namespace preview {

namespace fs = std::filesystem;

class PreviewCardActions;
class PreviewShareLink;
class ScreenshotPreviewStack;
struct PreviewServices;

// What happens to a capture the moment it exists, by the after-capture settings, and how a
// capture's card is brought back, refreshed after an edit or opened. Main thread.
class PreviewAfterCapture {
public:
    // Longest side, in pixels, of a card's picture and of a movie's poster frame.
    static constexpr int kCardImageMaxPixelSize = 640;

    // Everything must outlive this object.
    PreviewAfterCapture(ScreenshotPreviewStack& stack, PreviewServices& services,
                        PreviewCardActions& actions, PreviewShareLink& shareLink);

    // A new screenshot, already in the history: applies "afterCapture.screenshot". True when a
    // card was added; the caller then shows the panel. `renditions`, when the capture holds
    // them, give the clipboard's picture and the card's thumbnail without decoding the file.
    bool handleCapturedScreenshot(const fs::path& picture,
                                  const capture::ScreenshotCapturer::Renditions& renditions = {});
    // A finished recording, already in the history: always a card (true), then
    // "afterCapture.recording". The caller then shows the panel.
    bool handleFinishedRecording(const fs::path& movie);
    // After the editor wrote the edited picture: the card of `from` now shows `to`; true when
    // such a card existed. With `addingIfMissing`, a missing card is added and the panel shown
    // (still false).
    bool updateCard(const fs::path& from, const fs::path& to, bool addingIfMissing);
    // Puts the card of a recent capture on top again, or adds one (the setting not applied).
    void bringBackVideo(const fs::path& movie);
    void bringBackImage(const fs::path& picture);
    // The card's double-click and "Edit": the Studio for a movie, Quick Look for a GIF, the
    // screenshot editor for any other picture.
    void open(const foundation::Uuid& id);
    // Shows the card's file in Quick Look (the Space key).
    void quickLook(const foundation::Uuid& id);

    // The picture of a new card: the file scaled to a longest side of 640 px, or of a picture
    // much taller than wide its top in the card's shape (whole it would be a sliver on the
    // card); null when the file can't be read as a picture.
    static QImage cardThumbnail(const fs::path& picture);
    // The same from what a capture holds: the thumbnail it shrank beside its file, except of
    // a picture much taller than wide, whose top is cut from the pixels at hand; the file's
    // when the capture holds neither.
    static QImage cardImage(const fs::path& picture,
                            const capture::ScreenshotCapturer::Renditions& renditions);

private:
    void addMovieCard(const fs::path& movie, foundation::Uuid id);
    void loadPoster(const foundation::Uuid& id, const fs::path& movie);
    void closeQuickLook();

    ScreenshotPreviewStack& m_stack;
    PreviewServices& m_services;
    PreviewCardActions& m_actions;
    PreviewShareLink& m_shareLink;
};

}  // namespace preview
