#include <sys/mman.h>

#include <cstdint>
#include <new>

#include "port/memory.h"

namespace xb::port {

// The sanitizers check every access to heap memory, not to mapped memory: their builds
// take the block from the heap.
#if defined(__SANITIZE_ADDRESS__)
#define JORNEL_HEAP_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JORNEL_HEAP_BLOCKS 1
#endif
#endif

#ifdef JORNEL_HEAP_BLOCKS
BigBlock::BigBlock(size_t bytes) {
  if (bytes == 0) return;
  data_ = base_ = ::operator new(bytes, std::nothrow);
  if (data_ != nullptr) size_ = bytes;
}

void BigBlock::Release() {
  ::operator delete(base_);
  data_ = base_ = nullptr;
  size_ = 0;
}
#else
BigBlock::BigBlock(size_t bytes) {
  if (bytes == 0) return;
  // Whole large pages on a large page's boundary: one more is mapped to find it.
  constexpr size_t kLargePage = size_t{2} << 20;
  const size_t size = (bytes + kLargePage - 1) / kLargePage * kLargePage + kLargePage;
  void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) return;
  const uintptr_t at = (reinterpret_cast<uintptr_t>(p) + kLargePage - 1) / kLargePage * kLargePage;
  data_ = reinterpret_cast<void*>(at);
#ifdef MADV_HUGEPAGE
  madvise(data_, size - kLargePage, MADV_HUGEPAGE);  // a hint: without it, small pages
#endif
  base_ = p;
  size_ = size;
}

void BigBlock::Release() {
  if (base_ != nullptr) munmap(base_, size_);
  data_ = base_ = nullptr;
  size_ = 0;
}
#endif

}  // namespace xb::port
