#pragma once

#include <QImage>
#include <QSize>

namespace annotation {

// A premultiplied ARGB image, cleared to transparent, whose memory comes back to a small
// process-wide pool when its last copy goes: the renders of a Motion job or of a settling
// canvas reuse the same few large buffers instead of asking the system for fresh pages every
// frame. A null image when no memory can be had. Any thread.
QImage makeScratchImage(QSize size);

}  // namespace annotation
