#pragma once

namespace capture {

// The two sounds of a capture: the shutter when a picture or text was taken, and the alert
// beep when text capture found nothing. Whether sounds are wanted at all is the caller's
// decision ("playSounds"). Main thread only.
class CaptureSound {
public:
    virtual ~CaptureSound() = default;

    // Plays the capture sound from its beginning, cutting short one still playing.
    virtual void play() = 0;
    virtual void beep() = 0;
};

}  // namespace capture
