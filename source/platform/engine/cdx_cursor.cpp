// TagCursor: a position in a tag's order. It keeps the leaf it stands on for as long
// as the file's epoch says nothing changed; after that it finds its entry again by
// (key, record number).
#include <algorithm>

#include "engine/cdx_impl.h"

namespace xb {

struct TagCursor::State {
  const CdxTag* tag = nullptr;
  bool has_entry = false;
  bool eof = false;
  bool bof = false;
  std::string key;
  uint32_t recno = 0;
  NodeRef leaf;  // the leaf holding the entry, while epoch is current
  int index = 0;
  uint64_t epoch = 0;

  CdxFileImpl& file() const { return *tag->file_; }
  TagState& tag_state() const { return tag->file_->tag_state(tag->index_); }
  TreeState& tree() const { return tag_state().tree; }
  bool path_current() const { return leaf && epoch == file().epoch_; }

  void Place(const NodeRef& l, int i) {
    has_entry = true;
    key.assign(l->key(i));
    recno = l->recnos[i];
    if (leaf != l) leaf = l;
    index = i;
    epoch = file().epoch_;
  }
  // Moves to entry i of the leaf in hand, checking that the order goes on as it
  // should (dir 1 forward, -1 back), as NormalizeForward/Backward do.
  Status StepWithin(int i, int dir) {
    const int c = cdx::CompareEntry(leaf->key(i), leaf->recnos[i], key, recno);
    if (tree().pad_known && (dir > 0 ? c <= 0 : c >= 0)) {
      return file().Corrupt(leaf->offset, "entries out of order (or a loop in the sibling links)");
    }
    key.assign(leaf->key(i));
    recno = leaf->recnos[i];
    index = i;
    return Status::Ok();
  }
  void SetEmpty() {
    has_entry = false;
    eof = bof = true;
    key.clear();
    recno = 0;
    leaf.reset();
  }
};

namespace {

// Result of one attempt at a move: the entry reached, or none.
struct Spot {
  NodeRef leaf;
  int index = 0;
  void Reset() {
    leaf.reset();
    index = 0;
  }
};

Status FindFirst(CdxFileImpl& f, TreeState& t, Spot* out) {
  Path path;
  SeekTarget target;
  target.kind = SeekTarget::kFirst;
  XB_RETURN_IF_ERROR(f.Descend(t, target, false, &path));
  out->leaf = path.leaf().node;
  out->index = 0;
  return f.NormalizeForward(t, &out->leaf, &out->index, {}, 0, false);
}

Status FindLast(CdxFileImpl& f, TreeState& t, Spot* out) {
  Path path;
  SeekTarget target;
  target.kind = SeekTarget::kLast;
  XB_RETURN_IF_ERROR(f.Descend(t, target, false, &path));
  out->leaf = path.leaf().node;
  out->index = out->leaf->count() - 1;
  return f.NormalizeBackward(t, &out->leaf, &out->index, {}, 0, false);
}

// The first entry >= (key, recno); a null leaf when there is none.
Status FindAtOrAfter(CdxFileImpl& f, TreeState& t, std::string_view key, uint32_t recno, Spot* out) {
  Path path;
  SeekTarget target;
  target.kind = SeekTarget::kEntry;
  target.key = key;
  target.recno = recno;
  XB_RETURN_IF_ERROR(f.Descend(t, target, true, &path));
  out->leaf = path.leaf().node;
  out->index = path.leaf().index;
  return f.NormalizeForward(t, &out->leaf, &out->index, {}, 0, false);
}

}  // namespace

TagCursor::TagCursor(const CdxTag* tag) : s_(std::make_unique<State>()) { s_->tag = tag; }
TagCursor::~TagCursor() = default;
TagCursor::TagCursor(const TagCursor& o) : s_(std::make_unique<State>(*o.s_)) {}
TagCursor& TagCursor::operator=(const TagCursor& o) {
  if (this != &o) *s_ = *o.s_;
  return *this;
}

bool TagCursor::eof() const { return s_->eof; }
bool TagCursor::bof() const { return s_->bof; }
bool TagCursor::valid() const { return s_->has_entry && !s_->eof; }
const std::string& TagCursor::key() const { return s_->key; }
uint32_t TagCursor::recno() const { return s_->has_entry ? s_->recno : 0; }

Status TagCursor::First() { return ToEnd(false); }

Status TagCursor::Last() { return ToEnd(true); }

Status TagCursor::ToEnd(bool last) {
  State& s = *s_;
  CdxFileImpl& f = s.file();
  Spot spot;
  XB_RETURN_IF_ERROR(f.ReadOp([&] {
    return last ? FindLast(f, s.tree(), &spot) : FindFirst(f, s.tree(), &spot);
  }));
  if (!spot.leaf) {
    s.SetEmpty();
    return Status::Ok();
  }
  s.Place(spot.leaf, spot.index);
  s.eof = s.bof = false;
  return Status::Ok();
}

Status TagCursor::Seek(std::string_view prefix, bool* found) {
  State& s = *s_;
  CdxFileImpl& f = s.file();
  const uint16_t len = s.tag_state().tree.key_length;
  if (prefix.size() > len) prefix = prefix.substr(0, len);
  Spot spot;
  Spot last;
  XB_RETURN_IF_ERROR(f.ReadOp([&] {
    spot.Reset();
    last.Reset();
    Path path;
    SeekTarget target;
    target.kind = SeekTarget::kPrefix;
    target.key = prefix;
    XB_RETURN_IF_ERROR(f.Descend(s.tree(), target, false, &path));
    if (path.leaf().node->leaf()) {
      spot.leaf = path.leaf().node;
      spot.index = path.leaf().index;
      XB_RETURN_IF_ERROR(f.NormalizeForward(s.tree(), &spot.leaf, &spot.index, {}, 0, false));
    }
    if (spot.leaf) return Status::Ok();
    return FindLast(f, s.tree(), &last);
  }));
  bool hit = false;
  if (spot.leaf) {
    s.Place(spot.leaf, spot.index);
    s.eof = s.bof = false;
    hit = s.key.compare(0, prefix.size(), prefix) == 0;
  } else if (last.leaf) {
    s.Place(last.leaf, last.index);
    s.eof = true;
    s.bof = false;
  } else {
    s.SetEmpty();
  }
  if (found != nullptr) *found = hit;
  return Status::Ok();
}

Status TagCursor::SeekEntry(std::string_view key, uint32_t recno) {
  State& s = *s_;
  CdxFileImpl& f = s.file();
  const TreeState& tree = s.tree();
  std::string full(key.substr(0, tree.key_length));
  full.resize(tree.key_length, static_cast<char>(tree.pad));
  Spot spot;
  Spot last;
  XB_RETURN_IF_ERROR(f.ReadOp([&] {
    spot.Reset();
    last.Reset();
    XB_RETURN_IF_ERROR(FindAtOrAfter(f, s.tree(), full, recno, &spot));
    if (spot.leaf) return Status::Ok();
    return FindLast(f, s.tree(), &last);
  }));
  if (spot.leaf) {
    s.Place(spot.leaf, spot.index);
    s.eof = s.bof = false;
  } else if (last.leaf) {
    s.Place(last.leaf, last.index);
    s.eof = true;
    s.bof = false;
  } else {
    s.SetEmpty();
  }
  return Status::Ok();
}

Status TagCursor::Next() {
  State& s = *s_;
  if (!s.has_entry) return s.eof || s.bof ? Status::Ok() : First();
  if (s.eof) return Status::Ok();
  CdxFileImpl& f = s.file();
  if (s.bof) {
    // Back from before the first entry: onto the entry the cursor stayed on, or the
    // next one when it is gone.
    s.bof = false;
    return SeekEntry(s.key, s.recno);
  }
  // The common step, to the next entry of the leaf in hand while the file is as it
  // was when that leaf was read: what ReadOp would find, without its machinery.
  if (f.Unchanged() && s.path_current() && s.index + 1 < s.leaf->count()) {
    return s.StepWithin(s.index + 1, 1);
  }
  Spot spot;
  XB_RETURN_IF_ERROR(f.ReadOp([&] {
    if (s.path_current()) {
      spot.leaf = s.leaf;
      spot.index = s.index + 1;
    } else {
      XB_RETURN_IF_ERROR(FindAtOrAfter(f, s.tree(), s.key, s.recno, &spot));
      if (!spot.leaf) return Status::Ok();
      // On the same entry: step over it; on a greater one (ours is gone): stay.
      if (spot.leaf->recnos[spot.index] == s.recno && spot.leaf->key(spot.index) == s.key) {
        ++spot.index;
      }
    }
    return f.NormalizeForward(s.tree(), &spot.leaf, &spot.index, s.key, s.recno, true);
  }));
  if (!spot.leaf) {
    s.eof = true;
    s.leaf.reset();
    return Status::Ok();
  }
  s.Place(spot.leaf, spot.index);
  return Status::Ok();
}

Status TagCursor::Prev() {
  State& s = *s_;
  if (!s.has_entry) return s.eof || s.bof ? Status::Ok() : Last();
  if (s.bof) return Status::Ok();
  if (s.eof) return Last();
  CdxFileImpl& f = s.file();
  if (f.Unchanged() && s.path_current() && s.index > 0) return s.StepWithin(s.index - 1, -1);
  Spot spot;
  XB_RETURN_IF_ERROR(f.ReadOp([&] {
    if (s.path_current()) {
      spot.leaf = s.leaf;
      spot.index = s.index - 1;
    } else {
      // The entry before the first one >= ours is the previous one, whether ours is
      // still there or not.
      Path path;
      SeekTarget target;
      target.kind = SeekTarget::kEntry;
      target.key = s.key;
      target.recno = s.recno;
      XB_RETURN_IF_ERROR(f.Descend(s.tree(), target, true, &path));
      spot.leaf = path.leaf().node;
      spot.index = std::min(path.leaf().index, spot.leaf->count()) - 1;
    }
    return f.NormalizeBackward(s.tree(), &spot.leaf, &spot.index, s.key, s.recno, true);
  }));
  if (!spot.leaf) {
    s.bof = true;
    s.leaf.reset();
    return Status::Ok();
  }
  s.Place(spot.leaf, spot.index);
  return Status::Ok();
}

Status TagCursor::RelativePosition(double* pos) {
  State& s = *s_;
  *pos = 0;
  if (!s.has_entry) return Status::Ok();
  if (s.eof) {
    *pos = 1;
    return Status::Ok();
  }
  CdxFileImpl& f = s.file();
  double result = 0;
  XB_RETURN_IF_ERROR(f.ReadOp([&] {
    Path path;
    SeekTarget target;
    target.kind = SeekTarget::kEntry;
    target.key = s.key;
    target.recno = s.recno;
    XB_RETURN_IF_ERROR(f.Descend(s.tree(), target, false, &path));
    result = 0;
    double scale = 1;
    for (int i = 0; i < path.depth; ++i) {
      const int n = path.steps[i].node->count();
      if (n == 0) break;
      const int at = std::min(path.steps[i].index, n);
      result += scale * at / n;
      scale /= n;
    }
    return Status::Ok();
  }));
  *pos = std::clamp(result, 0.0, 1.0);
  return Status::Ok();
}

Status TagCursor::GoRelative(double pos) {
  State& s = *s_;
  CdxFileImpl& f = s.file();
  Spot spot;
  XB_RETURN_IF_ERROR(f.ReadOp([&] {
    spot.Reset();
    Path path;
    SeekTarget target;
    target.kind = SeekTarget::kRelative;
    target.pos = pos;
    XB_RETURN_IF_ERROR(f.Descend(s.tree(), target, true, &path));
    spot.leaf = path.leaf().node;
    spot.index = path.leaf().index;
    XB_RETURN_IF_ERROR(f.NormalizeForward(s.tree(), &spot.leaf, &spot.index, {}, 0, false));
    if (spot.leaf) return Status::Ok();
    return FindLast(f, s.tree(), &spot);
  }));
  if (!spot.leaf) {
    s.SetEmpty();
    return Status::Ok();
  }
  s.Place(spot.leaf, spot.index);
  s.eof = s.bof = false;
  return Status::Ok();
}

}  // namespace xb
