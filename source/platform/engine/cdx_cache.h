// A bounded cache of decoded index pages, least recently used evicted first. Nodes are
// shared and never changed once cached (a change caches a new node), so a cursor may
// keep the leaf it stands on while the cache moves on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>

#include "engine/cdx_page.h"

namespace xb {

using NodeRef = std::shared_ptr<const cdx::Node>;

class PageCache {
 public:
  explicit PageCache(size_t capacity) : capacity_(capacity) { map_.reserve(capacity); }

  NodeRef Find(uint32_t offset) {
    auto it = map_.find(offset);
    if (it == map_.end()) return nullptr;
    if (it->second.pos != lru_.begin()) lru_.splice(lru_.begin(), lru_, it->second.pos);
    return it->second.node;
  }

  void Put(NodeRef node) {
    const uint32_t offset = node->offset;
    auto it = map_.find(offset);
    if (it != map_.end()) {
      it->second.node = std::move(node);
      lru_.splice(lru_.begin(), lru_, it->second.pos);
      return;
    }
    while (map_.size() >= capacity_ && !lru_.empty()) {
      map_.erase(lru_.back());
      lru_.pop_back();
    }
    lru_.push_front(offset);
    map_.emplace(offset, Item{std::move(node), lru_.begin()});
  }

  void Erase(uint32_t offset) {
    auto it = map_.find(offset);
    if (it == map_.end()) return;
    lru_.erase(it->second.pos);
    map_.erase(it);
  }

  void Clear() {
    map_.clear();
    lru_.clear();
  }

  void set_capacity(size_t capacity) {
    capacity_ = capacity < 1 ? 1 : capacity;
    while (map_.size() > capacity_) {
      map_.erase(lru_.back());
      lru_.pop_back();
    }
  }
  size_t capacity() const { return capacity_; }
  size_t size() const { return map_.size(); }

 private:
  struct Item {
    NodeRef node;
    std::list<uint32_t>::iterator pos;
  };
  size_t capacity_;
  std::unordered_map<uint32_t, Item> map_;
  std::list<uint32_t> lru_;
};

}  // namespace xb
