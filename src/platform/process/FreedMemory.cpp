#include "platform/process/FreedMemory.h"

// <cstdlib> first: it is what defines __GLIBC__ for the test below.
#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace hrl {

void releaseFreedMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

} // namespace hrl
