#include <windows.h>

#include "port/memory.h"

namespace xb::port {

BigBlock::BigBlock(size_t bytes) {
  if (bytes == 0) return;
  // Reserved and committed at once; the system hands out each page when first touched.
  data_ = base_ = VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void BigBlock::Release() {
  if (base_ != nullptr) VirtualFree(base_, 0, MEM_RELEASE);
  data_ = base_ = nullptr;
}

}  // namespace xb::port
