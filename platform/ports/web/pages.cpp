// platform/ports/web/pages.cpp -- the page's anonymous mappings: heap memory that is zero already
// is not cleared again
//
// DIB sections take fresh anonymous pages (mmap), which read as zero and cost nothing until drawn
// on. The runtime's own mmap takes heap memory and clears all of it, so the first frame, which
// makes 32 canvases of 2000 x 480, wrote 90 MB of zeros and made the browser commit every page
// of them: a third of a second on a slow phone. The heap never gives memory back (its break only
// rises) and memory above the break has never been written, so only the part of a block that
// lies below the break as it was before the allocation is cleared here.
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace {

constexpr size_t PAGE = 4096;

}  // namespace

// Only private anonymous memory, which is all the layer maps; anything else is refused.
extern "C" void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
    (void)protection;
    (void)fd;
    if (address != nullptr || offset != 0 || length == 0 || (flags & (MAP_ANONYMOUS | MAP_FIXED)) != MAP_ANONYMOUS) {
        errno = address != nullptr || length == 0 ? EINVAL : ENODEV;
        return MAP_FAILED;
    }
    uintptr_t untouched = reinterpret_cast<uintptr_t>(sbrk(0));
    void* block = memalign(PAGE, length);
    if (block == nullptr) {
        errno = ENOMEM;
        return MAP_FAILED;
    }
    uintptr_t start = reinterpret_cast<uintptr_t>(block);
    if (start < untouched) memset(block, 0, (start + length < untouched ? start + length : untouched) - start);
    return block;
}

extern "C" int munmap(void* address, size_t length) {
    if (address == nullptr || length == 0) {
        errno = EINVAL;
        return -1;
    }
    free(address);
    return 0;
}
