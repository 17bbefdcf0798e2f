#include "foundation/Memory.h"

#include <malloc.h>
#include <sys/prctl.h>

#include <atomic>

#include "foundation/SerialQueue.h"

namespace foundation {

void tuneAllocatorForLargeBuffers() {
#ifdef __GLIBC__
    // A fixed threshold also stops glibc from raising it after the first large free, which
    // is what would otherwise keep every later frame buffer on the heap.
    constexpr int kMappedBlockBytes = 1 << 20;
    mallopt(M_MMAP_THRESHOLD, kMappedBlockBytes);
    mallopt(M_TRIM_THRESHOLD, 2 * kMappedBlockBytes);
    mallopt(M_ARENA_MAX, 2);
#endif
#ifdef PR_SET_THP_DISABLE
    // The encoder asks for its frames in huge pages, and each one then rounds its resident
    // size up to the next 2 MiB: ordinary pages keep only what it touches.
    prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0);
#endif
}

void returnFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void returnFreedMemoryInBackground() {
    static std::atomic<bool> waiting = false;
    static SerialQueue queue("memory");
    if (waiting.exchange(true)) return;
    queue.async([] {
        waiting = false;
        returnFreedMemory();
    });
}

}  // namespace foundation
