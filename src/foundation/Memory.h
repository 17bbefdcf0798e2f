#pragma once

namespace foundation {

// Sets the C allocator up for a program that handles a few very large buffers (captured
// frames, encoded files) between long idle stretches: every block of a megabyte or more gets
// its own mapping, handed back to the system the moment it is freed, instead of the heap
// growing to the largest capture and staying there; and the worker threads share two heaps
// rather than one each. Call once, first thing in main().
void tuneAllocatorForLargeBuffers();

// Gives the memory the process has freed back to the system. The C allocator keeps freed
// blocks for reuse, and after a large block is freed it keeps the next large ones in its heap
// too, so the few big buffers of each capture would stay resident for good. Walks the whole
// heap (a few milliseconds): call it off the main thread, once a piece of work is done.
void returnFreedMemory();

// The same, on a thread of its own, for the moment the last holder of a capture's pictures
// (a card, a window) is gone: returns at once, and calls made while one is still waiting to
// run are served by it.
void returnFreedMemoryInBackground();

}  // namespace foundation
