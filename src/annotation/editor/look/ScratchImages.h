#pragma once

#include <cstddef>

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

// Frees the buffers the pool keeps for reuse, for the moment the work that used them is done
// (the editor that rendered a large picture has closed); images still in use come back to the
// pool as before. Any thread.
void releaseIdleScratchImages();
// The bytes the pool keeps for reuse now.
std::size_t idleScratchBytes();

}  // namespace annotation
