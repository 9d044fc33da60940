#include <sys/mman.h>

#include <cstdint>
#include <new>

#include "port/memory.h"

namespace xb::port {

namespace {

// The sanitizers check every access to heap memory, not to mapped memory: their builds
// take every block from the heap.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kHeapOnly = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kHeapOnly = true;
#else
constexpr bool kHeapOnly = false;
#endif
#else
constexpr bool kHeapOnly = false;
#endif

constexpr size_t kLargePage = size_t{2} << 20;
// Below this a block comes from the heap: a small table would otherwise have a large
// page cleared for a few entries.
constexpr size_t kMappedFrom = 4 * kLargePage;

}  // namespace

BigBlock::BigBlock(size_t bytes) {
  if (bytes == 0) return;
  if (kHeapOnly || bytes < kMappedFrom) {
    data_ = base_ = ::operator new(bytes, std::nothrow);
    return;
  }
  // Whole large pages on a large page's boundary: one more is mapped to find it.
  const size_t size = (bytes + kLargePage - 1) / kLargePage * kLargePage + kLargePage;
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return;
  const uintptr_t at = (reinterpret_cast<uintptr_t>(p) + kLargePage - 1) / kLargePage * kLargePage;
  data_ = reinterpret_cast<void*>(at);
#ifdef MADV_HUGEPAGE
  madvise(data_, size - kLargePage, MADV_HUGEPAGE);  // a hint: without it, small pages
#endif
  base_ = p;
  size_ = size;  // mapped; heap blocks keep 0
}

void BigBlock::Release() {
  if (size_ != 0) {
    munmap(base_, size_);
  } else {
    ::operator delete(base_);
  }
  data_ = base_ = nullptr;
  size_ = 0;
}

}  // namespace xb::port
