#pragma once

namespace foundation {

// Gives the memory the process has freed back to the system. The C allocator keeps freed
// blocks for reuse, and after a large block is freed it keeps the next large ones in its heap
// too, so the few big buffers of each capture would stay resident for good. Walks the whole
// heap (a few milliseconds): call it off the main thread, once a piece of work is done.
void returnFreedMemory();

}  // namespace foundation
