// Large working memory: the sort space of an index build.
#pragma once

#include <cstddef>

namespace xb::port {

// Memory of at least `bytes`, left as the system gives it (nothing is written to it
// before the caller does); a block of several megabytes in large pages where the system
// offers them: a table of millions of entries then costs a few hundred page faults
// instead of tens of thousands, and far fewer address-translation misses while entries
// are scattered into it. Null when there is no memory to be had.
class BigBlock {
 public:
  BigBlock() = default;
  explicit BigBlock(size_t bytes);
  ~BigBlock();
  BigBlock(BigBlock&& o) noexcept : data_(o.data_), base_(o.base_), size_(o.size_) {
    o.data_ = o.base_ = nullptr;
    o.size_ = 0;
  }
  BigBlock& operator=(BigBlock&& o) noexcept;
  BigBlock(const BigBlock&) = delete;
  BigBlock& operator=(const BigBlock&) = delete;

  void* data() const { return data_; }

 private:
  void Release();
  void* data_ = nullptr;
  void* base_ = nullptr;  // what the system gave, data_ lying inside it
  size_t size_ = 0;       // bytes mapped at base_ (0: a block from the heap, or none)
};

}  // namespace xb::port
