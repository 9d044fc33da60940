/*
 * Frees a BigBlock's memory when it dies or takes another's by move; the emptied source then frees
 * nothing.
 */
#include "port/memory.h"

namespace xb::port {

BigBlock::~BigBlock() { Release(); }

BigBlock& BigBlock::operator=(BigBlock&& o) noexcept {
  if (this != &o) {
    Release();
    data_ = o.data_;
    base_ = o.base_;
    size_ = o.size_;
    o.data_ = o.base_ = nullptr;
    o.size_ = 0;
  }
  return *this;
}

}  // namespace xb::port
