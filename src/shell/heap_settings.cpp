// glibc's thresholds for large blocks, raised above the size of a picture.
#include "shell/heap_settings.h"

#include <cstdlib>   // on glibc, defines __GLIBC__
#if defined(__GLIBC__)
#include <malloc.h>

namespace {

// Blocks below this come from the heap, not from a mapping of their own: above a 640×480×32
// picture (1.2 MB) and the run buffer SDL makes for it, which is at most a little larger.
constexpr int mapped_block_threshold = 4 * 1024 * 1024;
// Free memory at the top of the heap goes back to the kernel only above this: more than a
// level's picture and run buffer together (about 2.5 MB).
constexpr int trim_threshold = 4 * 1024 * 1024;

}  // namespace
#endif

void keep_freed_pictures() {
#if defined(__GLIBC__)
  // Each returns 0 when the value is refused; the heap then keeps glibc's own thresholds.
  mallopt(M_MMAP_THRESHOLD, mapped_block_threshold);
  mallopt(M_TRIM_THRESHOLD, trim_threshold);
#endif
}

void release_free_heap_pages() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}
