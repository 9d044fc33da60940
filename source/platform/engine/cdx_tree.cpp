// Searching and changing one B+-tree of an index file. Interior entries hold the last
// (key, record number) of their child, so a search takes the first entry not below
// the target; every change that alters a node's last entry is carried up into the
// separators above it.
#include <algorithm>
#include <cmath>

#include "engine/cdx_impl.h"

namespace xb {

namespace {

using cdx::Node;

int LowerBound(const Node& n, const SeekTarget& t) {
  const int count = n.count();
  switch (t.kind) {
    case SeekTarget::kFirst:
      return 0;
    case SeekTarget::kLast:
      return count - 1;
    case SeekTarget::kRelative:
      return 0;  // handled by the caller
    case SeekTarget::kEntry: {
      // Keys and record numbers live apart: the record number is looked at only when
      // the keys tie, which spares a cache miss at most steps of a search.
      const size_t len = std::min<size_t>(t.key.size(), n.key_length);
      int lo = 0, hi = count;
      while (lo < hi) {
        const int mid = (lo + hi) / 2;
        int c = cdx::CompareBytes(n.keys.data() + static_cast<size_t>(mid) * n.key_length,
                                  t.key.data(), len);
        if (c == 0 && t.key.size() != n.key_length) c = n.key_length < t.key.size() ? -1 : 1;
        if (c == 0) c = n.recnos[mid] < t.recno ? -1 : (n.recnos[mid] > t.recno ? 1 : 0);
        if (c < 0) {
          lo = mid + 1;
        } else {
          hi = mid;
        }
      }
      return lo;
    }
    case SeekTarget::kPrefix: {
      const size_t len = std::min<size_t>(t.key.size(), n.key_length);
      int lo = 0, hi = count;
      while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (len > 0 && std::memcmp(n.key(mid).data(), t.key.data(), len) < 0) {
          lo = mid + 1;
        } else {
          hi = mid;
        }
      }
      return lo;
    }
  }
  return 0;
}

bool SameEntry(const Node& n, int i, std::string_view key, uint32_t recno) {
  return n.recnos[i] == recno && n.key(i) == key;
}

// Where to cut an overfull node: the start index of every piece after the first.
// Appending at the right edge of the tree keeps the full node and starts a new one,
// so that keys arriving in order fill pages completely; elsewhere the node is halved.
std::vector<int> SplitPoints(const Node& n, uint8_t pad, int changed_at) {
  const int count = n.count();
  const bool append = changed_at == count - 1 && n.right == cdx::kNoPage;
  std::vector<int> starts;
  if (!n.leaf()) {
    const int cap = static_cast<int>(cdx::InteriorCapacity(n.key_length));
    if (append) {
      for (int s = cap; s < count; s += cap) starts.push_back(s);
      return starts;
    }
    const int pieces = (count + cap - 1) / cap;
    for (int j = 1; j < pieces; ++j) starts.push_back(static_cast<int>(int64_t{j} * count / pieces));
    return starts;
  }

  uint32_t max_recno = 0;
  for (uint32_t r : n.recnos) max_recno = std::max(max_recno, r);
  const int width = cdx::ChooseLeafLayout(n.key_length, max_recno).n;
  // cost[i]: bytes of entry i after entry i-1; full[i]: bytes of entry i opening a node.
  // Scratch kept by the thread: a split happens at every few inserts.
  thread_local std::vector<uint32_t> scratch;
  scratch.resize(3 * static_cast<size_t>(count) + 1);
  uint32_t* cost = scratch.data();
  uint32_t* full = cost + count;
  uint32_t* prefix = full + count;
  prefix[0] = 0;
  const int len = n.key_length;
  const auto* keys = reinterpret_cast<const uint8_t*>(n.keys.data());
  const uint8_t* prev = nullptr;
  int prev_trail = 0;
  for (int i = 0; i < count; ++i) {
    const uint8_t* k = keys + static_cast<size_t>(i) * len;
    const int t = cdx::TrailingPad(k, len, pad);
    full[i] = static_cast<uint32_t>(width + len - t);
    const int d = cdx::SharedPrefix(k, prev, len, prev_trail, t);
    cost[i] = static_cast<uint32_t>(width + len - d - t);
    prefix[i + 1] = prefix[i] + cost[i];
    prev = k;
    prev_trail = t;
  }
  if (!append) {
    int best = -1;
    uint32_t best_size = ~0u;
    for (int s = 1; s < count; ++s) {
      const uint32_t left = prefix[s];
      const uint32_t right = full[s] + (prefix[count] - prefix[s + 1]);
      if (left > cdx::kLeafSpace || right > cdx::kLeafSpace) continue;
      const uint32_t worst = std::max(left, right);
      if (worst < best_size) {
        best_size = worst;
        best = s;
      }
    }
    if (best > 0) return {best};
  }
  uint32_t size = full[0];
  for (int i = 1; i < count; ++i) {
    if (size + cost[i] > cdx::kLeafSpace) {
      starts.push_back(i);
      size = full[i];
    } else {
      size += cost[i];
    }
  }
  return starts;
}

// Whether a leaf has no room for (key, recno) at index i, told from the stored bytes
// its page was found with and the bytes the new entry adds (its own, and what the
// entry after it stores once it follows the new key instead). False when unsure.
bool LeafSurelyFull(const Node& n, int i, std::string_view key, uint32_t recno, uint8_t pad) {
  if (!n.leaf() || n.key_bytes < 0) return false;
  const int count = n.count();
  uint32_t max_recno = recno;
  for (uint32_t r : n.recnos) max_recno = std::max(max_recno, r);
  const int width = cdx::ChooseLeafLayout(n.key_length, max_recno).n;
  const int t = cdx::TrailingPad(key, pad);
  std::string_view prev;
  int prev_trail = 0;
  if (i > 0) {
    prev = n.key(i - 1);
    prev_trail = cdx::TrailingPad(prev, pad);
  }
  int64_t bytes = n.key_bytes + cdx::StoredBytes(key, prev, prev_trail, t);
  if (i < count) {
    const std::string_view next = n.key(i);
    const int next_trail = cdx::TrailingPad(next, pad);
    bytes += cdx::StoredBytes(next, key, t, next_trail) - cdx::StoredBytes(next, prev, prev_trail, next_trail);
  }
  return bytes + int64_t{width} * (count + 1) > cdx::kLeafSpace;
}

// A node filled to less than a third; `page` is the node encoded (a leaf's fill is
// what its free-space field leaves of the leaf space).
bool Underfull(const Node& n, const uint8_t* page) {
  if (!n.leaf()) {
    return n.count() == 1 || static_cast<uint32_t>(n.count()) * 3 < cdx::InteriorCapacity(n.key_length);
  }
  const uint32_t used = cdx::kLeafSpace - cdx::GetU16(page + 12);
  return used * 3 < cdx::kLeafSpace;
}

}  // namespace

// ---------------------------------------------------------------- search

Status CdxFileImpl::Descend(TreeState& t, const SeekTarget& target, bool clamp, Path* path,
                            bool to_change, uint32_t* raw_leaf) {
  path->Clear();
  if (raw_leaf != nullptr) *raw_leaf = cdx::kNoPage;
  uint32_t offset = 0;
  XB_RETURN_IF_ERROR(RootOf(t, &offset));
  double pos = std::clamp(target.pos, 0.0, 1.0);
  for (int depth = 0; depth < kMaxDepth; ++depth) {
    // A page read first and stored into after takes two faults, the second dear; one
    // readied first takes neither. Only a leaf is readied, at the depth the last
    // descent found leaves (a wrong guess costs a page readied in vain, or a fault).
    if (to_change && depth == t.leaf_depth) ReadyStore(offset, cdx::kPageSize);
    if (raw_leaf != nullptr && depth > 0 && depth == t.leaf_depth) {
      const uint8_t* page = PageWhileWriting(offset);
      if (page != nullptr && (cdx::GetU16(page) & cdx::kAttrLeaf) != 0) {
        PathStep& step = path->steps[path->depth++];
        step.node.reset();
        step.index = 0;
        *raw_leaf = offset;
        return Status::Ok();
      }
    }
    NodeRef node;
    XB_RETURN_IF_ERROR(ReadNode(t, offset, &node));
    const int count = node->count();
#if defined(__GNUC__) || defined(__clang__)
    if (!node->leaf()) {
      // A binary search visits the keys' lines one after another: asked for together,
      // they arrive together.
      const char* keys = node->keys.data();
      for (size_t at = 0; at < node->keys.size(); at += 64) __builtin_prefetch(keys + at);
      __builtin_prefetch(node->children.data());
    }
#endif
    int i;
    if (target.kind == SeekTarget::kRelative) {
      // The small slack keeps a position read back from RelativePosition on its entry
      // despite rounding.
      i = count == 0 ? 0 : std::min(count - 1, static_cast<int>(pos * count + 1e-9));
      pos = std::clamp(pos * count - i, 0.0, 1.0);
    } else {
      i = LowerBound(*node, target);
    }
    PathStep& step = path->steps[path->depth++];
    step.node = std::move(node);
    step.index = i;
    const cdx::Node& n = *step.node;
    if (n.leaf()) {
      t.leaf_depth = depth;
      return Status::Ok();
    }
    if (count == 0) return Corrupt(offset, "interior node without entries");
    if (i >= count) {
      if (!clamp) return Status::Ok();  // past every entry of the tree
      step.index = i = count - 1;
    }
    offset = n.children[i];
  }
  return Corrupt(offset, "tree deeper than " + std::to_string(kMaxDepth) +
                             " levels (a loop in the child links)");
}

Status CdxFileImpl::NormalizeForward(const TreeState& t, NodeRef* leaf, int* index,
                                     std::string_view after_key, uint32_t after_recno,
                                     bool have_after) {
  const NodeRef start = *leaf;  // keeps after_key alive
  uint64_t hops = 0;
  while (*leaf && *index >= (*leaf)->count()) {
    const uint32_t next = (*leaf)->right;
    if (next == cdx::kNoPage) {
      leaf->reset();
      return Status::Ok();
    }
    if (++hops > file_size_ / cdx::kPageSize + 2) {
      return Corrupt(next, "loop in the sibling links");
    }
    NodeRef n;
    XB_RETURN_IF_ERROR(ReadNode(t, next, &n));
    if (!n->leaf()) return Corrupt(next, "right sibling of a leaf is not a leaf");
    if (n->left != (*leaf)->offset) return Corrupt(next, "left link does not point back");
    *leaf = std::move(n);
    *index = 0;
  }
  if (*leaf && have_after && t.pad_known &&
      cdx::CompareEntry((*leaf)->key(*index), (*leaf)->recnos[*index], after_key, after_recno) <= 0) {
    return Corrupt((*leaf)->offset, "entries out of order (or a loop in the sibling links)");
  }
  return Status::Ok();
}

Status CdxFileImpl::NormalizeBackward(const TreeState& t, NodeRef* leaf, int* index,
                                      std::string_view before_key, uint32_t before_recno,
                                      bool have_before) {
  const NodeRef start = *leaf;
  uint64_t hops = 0;
  while (*leaf && *index < 0) {
    const uint32_t prev = (*leaf)->left;
    if (prev == cdx::kNoPage) {
      leaf->reset();
      return Status::Ok();
    }
    if (++hops > file_size_ / cdx::kPageSize + 2) {
      return Corrupt(prev, "loop in the sibling links");
    }
    NodeRef n;
    XB_RETURN_IF_ERROR(ReadNode(t, prev, &n));
    if (!n->leaf()) return Corrupt(prev, "left sibling of a leaf is not a leaf");
    if (n->right != (*leaf)->offset) return Corrupt(prev, "right link does not point back");
    *leaf = std::move(n);
    *index = (*leaf)->count() - 1;
  }
  if (*leaf && have_before && t.pad_known &&
      cdx::CompareEntry((*leaf)->key(*index), (*leaf)->recnos[*index], before_key, before_recno) >=
          0) {
    return Corrupt((*leaf)->offset, "entries out of order (or a loop in the sibling links)");
  }
  return Status::Ok();
}

// ---------------------------------------------------------------- changes

namespace {

// Carries a node's new last entry up into the separators above it (the node itself
// is written already: `cur` is the written copy).
Status UpdateSeparators(CdxFileImpl* f, TreeState& t, Path& path, int level, NodeRef cur) {
  for (int l = level; l > 0; --l) {
    if (cur->count() == 0) return Status::Ok();
    PathStep& ps = path.steps[l - 1];
    if (SameEntry(*ps.node, ps.index, cur->last_key(), cur->last_recno())) return Status::Ok();
    Node parent = *ps.node;
    parent.SetEntry(ps.index, cur->last_key(), cur->last_recno());
    XB_RETURN_IF_ERROR(f->WriteNode(t, std::move(parent), &cur));
  }
  return Status::Ok();
}

// Points the neighbours of a node that leaves its level at each other.
Status Unlink(CdxFileImpl* f, TreeState& t, const Node& n) {
  if (n.left != cdx::kNoPage) {
    NodeRef l;
    XB_RETURN_IF_ERROR(f->ReadNode(t, n.left, &l));
    Node copy = *l;
    copy.right = n.right;
    XB_RETURN_IF_ERROR(f->WriteNode(t, copy));
  }
  if (n.right != cdx::kNoPage) {
    NodeRef r;
    XB_RETURN_IF_ERROR(f->ReadNode(t, n.right, &r));
    Node copy = *r;
    copy.left = n.left;
    XB_RETURN_IF_ERROR(f->WriteNode(t, copy));
  }
  return Status::Ok();
}

// Points a node's left link elsewhere. Only those four bytes change, so the page is
// patched as it stands rather than decoded and encoded again; its left link must be
// the one the caller knows it to be (`was`).
Status SetLeftLink(CdxFileImpl* f, uint32_t offset, uint32_t was, uint32_t left) {
  if (offset == cdx::kNoPage) return Status::Ok();
  if (!f->ValidPageOffset(offset)) {
    return f->Corrupt(offset, "sibling link outside the file or not on a page boundary");
  }
  uint8_t page[cdx::kPageSize];
  XB_RETURN_IF_ERROR(f->ReadRaw(offset, cdx::kPageSize, page));
  if (cdx::GetU16(page) > 7 || cdx::GetU32(page + 4) != was) {
    return f->Corrupt(offset, "left link does not point back");
  }
  cdx::PutU32(page + 4, left);
  f->structural_ = true;
  XB_RETURN_IF_ERROR(f->StagePage(offset, page));
  // Forgotten rather than copied with the new link: a split's neighbour is seldom
  // looked at again soon, and is decoded from the staged page if it is.
  f->cache_.Erase(offset);
  ++f->epoch_;
  return Status::Ok();
}

// Cuts *cur into pieces at `starts`; the first keeps its page, the others get new
// ones. All pieces and the old right neighbour are written.
Status SplitNode(CdxFileImpl* f, TreeState& t, Node* cur, const std::vector<int>& starts,
                 std::vector<Node>* pieces) {
  const uint32_t old_right = cur->right;
  const uint32_t self = cur->offset;
  pieces->assign(starts.size() + 1, Node());
  for (size_t j = starts.size(); j > 0; --j) {
    Node& p = (*pieces)[j];
    p.attr = cur->attr & ~cdx::kAttrRoot;
    p.key_length = cur->key_length;
    cur->MoveTail(starts[j - 1], &p);
    XB_RETURN_IF_ERROR(f->AllocatePage(&p.offset));
  }
  (*pieces)[0] = std::move(*cur);
  (*pieces)[0].attr &= ~cdx::kAttrRoot;
  const size_t k = pieces->size();
  for (size_t j = 0; j < k; ++j) {
    Node& p = (*pieces)[j];
    if (j > 0) p.left = (*pieces)[j - 1].offset;
    p.right = j + 1 < k ? (*pieces)[j + 1].offset : old_right;
  }
  for (size_t j = k; j > 0; --j) XB_RETURN_IF_ERROR(f->WriteNode(t, (*pieces)[j - 1]));
  return SetLeftLink(f, old_right, self, pieces->back().offset);
}

// Merges *cur with a neighbour under the same parent when both fit one page. On
// success *cur becomes the changed parent (not yet written).
Status MergeWithNeighbour(CdxFileImpl* f, TreeState& t, const PathStep& ps, Node* cur,
                          bool* merged) {
  *merged = false;
  const Node& parent_node = *ps.node;
  const int pi = ps.index;
  for (int side : {1, -1}) {
    const int other = pi + side;
    if (other < 0 || other >= parent_node.count()) continue;
    NodeRef n;
    XB_RETURN_IF_ERROR(f->ReadNode(t, parent_node.children[other], &n));
    if (n->leaf() != cur->leaf()) continue;
    const Node& left = side > 0 ? *cur : *n;
    const Node& right = side > 0 ? *n : *cur;
    if (left.right != right.offset || right.left != left.offset) continue;
    Node joined = left;
    for (int i = 0; i < right.count(); ++i) {
      joined.InsertEntry(joined.count(), right.key(i), right.recnos[i],
                         right.leaf() ? 0 : right.children[i]);
    }
    joined.right = right.right;
    uint8_t page[cdx::kPageSize];
    if (!cdx::EncodeNode(joined, t.pad, page)) continue;
    const uint32_t freed = right.offset;
    XB_RETURN_IF_ERROR(SetLeftLink(f, joined.right, freed, joined.offset));
    NodeRef written;
    XB_RETURN_IF_ERROR(f->WriteEncoded(std::move(joined), page, &written));
    XB_RETURN_IF_ERROR(f->FreePage(freed));
    Node parent = parent_node;
    const int li = side > 0 ? pi : other;
    parent.SetEntry(li, written->last_key(), written->last_recno());
    parent.EraseEntry(li + 1);
    *cur = std::move(parent);
    *merged = true;
    return Status::Ok();
  }
  return Status::Ok();
}

}  // namespace

Status CdxFileImpl::DecodeLeafStep(TreeState& t, const SeekTarget& target, uint32_t offset,
                                   Path* path) {
  NodeRef node;
  XB_RETURN_IF_ERROR(ReadNode(t, offset, &node));
  PathStep& step = path->leaf();
  step.index = LowerBound(*node, target);
  step.node = std::move(node);
  return Status::Ok();
}

Status CdxFileImpl::InsertKey(TreeState& t, std::string_view key, uint32_t recno, bool* existed) {
  *existed = false;
  Path path;
  SeekTarget target;
  target.kind = SeekTarget::kEntry;
  target.key = key;
  target.recno = recno;
  uint32_t raw = cdx::kNoPage;
  XB_RETURN_IF_ERROR(Descend(t, target, true, &path, true, &raw));
  if (raw != cdx::kNoPage) {
    uint8_t changed[cdx::kPageSize];
    const uint8_t* page = PageWhileWriting(raw);
    switch (page == nullptr ? cdx::LeafEdit::kElsewhere
                            : cdx::InsertIntoLeafPage(page, t.key_length, t.pad, key, recno, changed)) {
      case cdx::LeafEdit::kDone:
        return StageLeafPage(raw, changed);
      case cdx::LeafEdit::kPresent:
        *existed = true;
        return Status::Ok();
      default:
        XB_RETURN_IF_ERROR(DecodeLeafStep(t, target, raw, &path));
    }
  }
  const PathStep& ls = path.leaf();
  if (ls.index < ls.node->count() && SameEntry(*ls.node, ls.index, key, recno)) {
    *existed = true;
    return Status::Ok();
  }
  // Most often the page will not hold one more entry when its stored bytes say so:
  // then it is split without a first try at encoding it.
  bool full = LeafSurelyFull(*ls.node, ls.index, key, recno, t.pad);
  Node cur = ls.node->CopyWithRoom(1);
  cur.InsertEntry(ls.index, key, recno);
  int changed_at = ls.index;
  int level = path.depth - 1;  // -1: a new root above the old one
  std::vector<Node> pieces;
  for (;;) {
    // Encoding tells whether the node fits: no separate size count.
    uint8_t page[cdx::kPageSize];
    if (!full && cdx::EncodeNode(cur, t.pad, page)) {
      NodeRef written;
      XB_RETURN_IF_ERROR(WriteEncoded(std::move(cur), page, &written));
      if (level < 0) return SetRoot(t, written->offset);
      return UpdateSeparators(this, t, path, level, std::move(written));
    }
    const std::vector<int> starts = SplitPoints(cur, t.pad, changed_at);
    XB_RETURN_IF_ERROR(SplitNode(this, t, &cur, starts, &pieces));
    Node parent;
    int at;
    if (level <= 0) {
      parent.attr = cdx::kAttrRoot;
      parent.key_length = t.key_length;
      XB_RETURN_IF_ERROR(AllocatePage(&parent.offset));
      parent.InsertEntry(0, pieces[0].last_key(), pieces[0].last_recno(), pieces[0].offset);
      at = 0;
      level = -1;
    } else {
      const PathStep& ps = path.steps[level - 1];
      parent = ps.node->CopyWithRoom(static_cast<int>(pieces.size()) - 1);
      at = ps.index;
      parent.SetEntry(at, pieces[0].last_key(), pieces[0].last_recno());
      --level;
    }
    for (size_t j = 1; j < pieces.size(); ++j) {
      parent.InsertEntry(at + static_cast<int>(j), pieces[j].last_key(), pieces[j].last_recno(),
                         pieces[j].offset);
    }
    changed_at = at + static_cast<int>(pieces.size()) - 1;
    cur = std::move(parent);
    full = false;
  }
}

Status CdxFileImpl::RemoveKey(TreeState& t, std::string_view key, uint32_t recno) {
  Path path;
  SeekTarget target;
  target.kind = SeekTarget::kEntry;
  target.key = key;
  target.recno = recno;
  uint32_t raw = cdx::kNoPage;
  XB_RETURN_IF_ERROR(Descend(t, target, false, &path, true, &raw));
  if (raw != cdx::kNoPage) {
    uint8_t changed[cdx::kPageSize];
    const uint8_t* page = PageWhileWriting(raw);
    if (page != nullptr &&
        cdx::EraseFromLeafPage(page, t.key_length, t.pad, key, recno, changed) == cdx::LeafEdit::kDone) {
      return StageLeafPage(raw, changed);
    }
    XB_RETURN_IF_ERROR(DecodeLeafStep(t, target, raw, &path));
  }
  const PathStep& ls = path.leaf();
  if (!ls.node->leaf() || ls.index >= ls.node->count() ||
      !SameEntry(*ls.node, ls.index, key, recno)) {
    return Status::NotFound("index " + path_ + ": no entry for record " + std::to_string(recno) +
                            " under that key");
  }
  Node cur = *ls.node;
  cur.EraseEntry(ls.index);
  int level = path.depth - 1;
  for (;;) {
    if (level == 0) {
      // The root: an interior root left with one child hands the root over to it.
      if (!cur.leaf() && cur.count() == 0) {
        cur.attr = cdx::kAttrRoot | cdx::kAttrLeaf;
        cur.Clear();
      }
      if (cur.leaf() || cur.count() > 1) return WriteNode(t, std::move(cur));
      uint32_t old_root = cur.offset;
      while (!cur.leaf() && cur.count() == 1) {
        NodeRef child;
        XB_RETURN_IF_ERROR(ReadNode(t, cur.children[0], &child));
        cur = *child;
        cur.attr |= cdx::kAttrRoot;
        cur.left = cur.right = cdx::kNoPage;
        XB_RETURN_IF_ERROR(WriteNode(t, cur));
        XB_RETURN_IF_ERROR(SetRoot(t, cur.offset));
        XB_RETURN_IF_ERROR(FreePage(old_root));
        old_root = cur.offset;
      }
      return Status::Ok();
    }
    const PathStep& ps = path.steps[level - 1];
    if (cur.count() == 0) {
      XB_RETURN_IF_ERROR(Unlink(this, t, cur));
      XB_RETURN_IF_ERROR(FreePage(cur.offset));
      Node parent = *ps.node;
      parent.EraseEntry(ps.index);
      cur = std::move(parent);
      --level;
      continue;
    }
    // The encoded page tells a leaf's fill; it is written as it is unless merged.
    uint8_t page[cdx::kPageSize];
    const bool fits = cdx::EncodeNode(cur, t.pad, page);
    bool merged = false;
    if (fits && Underfull(cur, page)) {
      XB_RETURN_IF_ERROR(MergeWithNeighbour(this, t, ps, &cur, &merged));
    }
    if (merged) {
      --level;  // cur is now the parent, one entry shorter
      continue;
    }
    NodeRef written;
    if (fits) {
      XB_RETURN_IF_ERROR(WriteEncoded(std::move(cur), page, &written));
    } else {
      XB_RETURN_IF_ERROR(WriteNode(t, std::move(cur), &written));  // reports the misfit
    }
    return UpdateSeparators(this, t, path, level, std::move(written));
  }
}

}  // namespace xb
