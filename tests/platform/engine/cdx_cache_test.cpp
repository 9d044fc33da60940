// The decoded-page cache against a plain model of a least-recently-used cache: random
// puts, finds, erasures and capacity changes, with offsets crowded into few probe
// runs so that removals shift entries about, and a look-up table that grows as pages
// come.
#include <gtest/gtest.h>

#include <list>
#include <map>
#include <random>

#include "engine/cdx_cache.h"

namespace xb {
namespace {

// The model: offsets, most recently used first.
class ModelLru {
 public:
  explicit ModelLru(size_t capacity) : capacity_(capacity) {}
  bool Find(uint32_t offset) {
    for (auto it = order_.begin(); it != order_.end(); ++it) {
      if (*it == offset) {
        order_.splice(order_.begin(), order_, it);
        return true;
      }
    }
    return false;
  }
  void Put(uint32_t offset) {
    if (Find(offset)) return;
    if (order_.size() >= capacity_) order_.pop_back();
    order_.push_front(offset);
  }
  void Erase(uint32_t offset) { order_.remove(offset); }
  void set_capacity(size_t c) {
    capacity_ = c < 1 ? 1 : c;
    while (order_.size() > capacity_) order_.pop_back();
  }
  size_t size() const { return order_.size(); }

 private:
  size_t capacity_;
  std::list<uint32_t> order_;
};

NodeRef NodeAt(uint32_t offset, uint32_t tag) {
  auto n = std::make_shared<cdx::Node>();
  n->offset = offset;
  n->left = tag;  // tells one version of a page from another
  return n;
}

TEST(PageCacheTest, BehavesLikeAnLruModel) {
  for (size_t capacity : {1u, 2u, 7u, 64u, 300u}) {
    SCOPED_TRACE(capacity);
    PageCache cache(capacity);
    ModelLru model(capacity);
    std::map<uint32_t, uint32_t> version;  // what each cached offset must hold
    std::mt19937 rng(static_cast<uint32_t>(capacity));
    for (int step = 0; step < 20000; ++step) {
      const uint32_t offset = (1024 + rng() % (3 * capacity + 5)) * cdx::kPageSize;
      const int op = static_cast<int>(rng() % 10);
      if (op < 4) {
        const uint32_t tag = static_cast<uint32_t>(step);
        cache.Put(NodeAt(offset, tag));
        model.Put(offset);
        version[offset] = tag;
      } else if (op < 8) {
        NodeRef got = cache.Find(offset);
        ASSERT_EQ(got != nullptr, model.Find(offset)) << "step " << step;
        if (got) {
          EXPECT_EQ(got->offset, offset);
          EXPECT_EQ(got->left, version[offset]);
        }
      } else if (op < 9) {
        cache.Erase(offset);
        model.Erase(offset);
      } else if (step % 97 == 0) {
        const size_t c = 1 + rng() % (2 * capacity);
        cache.set_capacity(c);
        model.set_capacity(c);
      }
      ASSERT_EQ(cache.size(), model.size()) << "step " << step;
    }
    cache.Clear();
    EXPECT_EQ(cache.size(), 0u);
    EXPECT_EQ(cache.Find(1024 * cdx::kPageSize), nullptr);
  }
}

// A cursor keeps the node it stands on after the cache let go of it.
TEST(PageCacheTest, EvictedNodesLiveOnWhileHeld) {
  PageCache cache(1);
  cache.Put(NodeAt(0x400, 1));
  NodeRef held = cache.Find(0x400);
  cache.Put(NodeAt(0x600, 2));
  EXPECT_EQ(cache.Find(0x400), nullptr);
  ASSERT_TRUE(held);
  EXPECT_EQ(held->left, 1u);
}

// Interior nodes and leaves are kept apart, each bounded on its own; a page that
// changes role (a freed leaf taken for an interior node) is found in its new role only.
TEST(NodeCacheTest, KeepsLeavesAndInteriorNodesApart) {
  auto node = [](uint32_t offset, bool leaf, uint32_t tag) {
    auto n = std::make_shared<cdx::Node>();
    n->offset = offset;
    n->attr = leaf ? cdx::kAttrLeaf : 0;
    n->left = tag;
    return NodeRef(n);
  };
  NodeCache cache(2);
  cache.Put(node(0x400, false, 1));
  for (uint32_t i = 0; i < 10; ++i) cache.Put(node(0x1000 + i * 0x200, true, i));
  ASSERT_TRUE(cache.Find(0x400));  // a flood of leaves leaves it in place
  EXPECT_EQ(cache.size(), 3u);
  cache.Put(node(0x600, true, 7));
  cache.Put(node(0x600, false, 8));
  ASSERT_TRUE(cache.Find(0x600));
  EXPECT_EQ(cache.Find(0x600)->left, 8u);
  EXPECT_FALSE(cache.Find(0x600)->leaf());
  cache.Erase(0x600);
  EXPECT_EQ(cache.Find(0x600), nullptr);
  cache.Clear();
  EXPECT_EQ(cache.size(), 0u);
}

}  // namespace
}  // namespace xb
