#pragma once

#include <QImage>
#include <QSize>

namespace annotation {

// A premultiplied ARGB image, cleared to transparent, whose memory comes back to a small
// process-wide pool when its last copy goes: the renders of a Motion job or of a settling
// canvas reuse the same few large buffers instead of asking the system for fresh pages every
// frame. A null image when no memory can be had. Any thread. `undefined` skips the clearing
// for a caller that writes every pixel before reading any.
enum class ScratchContents { cleared, undefined };
QImage makeScratchImage(QSize size, ScratchContents contents = ScratchContents::cleared);

}  // namespace annotation
