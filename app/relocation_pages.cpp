// The loader reads this library's relocation table once, while it loads the library, and never again: about half a
// megabyte, nearly all of it the virtual tables' references into Qt. Its pages are handed back as soon as the
// library is ready, as the kernel would hand back any clean page of a file under memory pressure; should anything
// read the table again, the pages come back from the file.
#if defined(__linux__)

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

namespace {

// The table's place in memory: the dynamic section holds it as an offset in the file, or as an address once the
// loader has moved it to where the library lies, depending on the C library.
std::uintptr_t relocated(std::uintptr_t value, std::uintptr_t base) {
    return value >= base ? value : base + value;
}

__attribute__((constructor)) void releaseRelocationTable() {
    Dl_info self{};
    if (dladdr(reinterpret_cast<const void*>(&releaseRelocationTable), &self) == 0 || !self.dli_fbase) {
        return;
    }
    const auto base = reinterpret_cast<std::uintptr_t>(self.dli_fbase);
    std::uintptr_t table = 0;
    std::uintptr_t size = 0;
    for (const ElfW(Dyn)* entry = _DYNAMIC; entry->d_tag != DT_NULL; ++entry) {
        if (entry->d_tag == DT_RELA) {
            table = relocated(entry->d_un.d_ptr, base);
        } else if (entry->d_tag == DT_RELASZ) {
            size = entry->d_un.d_val;
        }
    }
    const long page = sysconf(_SC_PAGESIZE);
    if (table == 0 || size == 0 || page <= 0) {
        return;
    }
    // Whole pages only: the pages at either end may hold other sections.
    const auto mask = static_cast<std::uintptr_t>(page) - 1;
    const std::uintptr_t first = (table + mask) & ~mask;
    const std::uintptr_t last = (table + size) & ~mask;
    if (last > first) {
        madvise(reinterpret_cast<void*>(first), last - first, MADV_DONTNEED);
    }
}

}  // namespace

#endif
