#include "foundation/Memory.h"

#include <malloc.h>

namespace foundation {

void returnFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

}  // namespace foundation
