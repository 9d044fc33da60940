// CheckAtOpen: the look an index file gets each time a table is opened with it. It
// must cost the same for ten records as for a million, so it reads per tag only the
// root, the pages down to the first and the last leaf, and the two records those
// leaves point at first and last: a handful of pages and two records per tag, never
// a walk. What it catches is the damage a user meets: a file of something else, a
// header or page that no longer decodes, trees whose ends do not hold together, and an
// index that belongs to another copy of the table (its end keys are not what the
// records say). A fault deep inside a large tree is left to CheckIndex.
#include "engine/cdx_impl.h"

namespace xb {

namespace {

struct TreeEnds {
  bool any = false;
  std::string first_key, last_key;
  uint32_t first_recno = 0, last_recno = 0;
};

// The first and last entries of a tree, checking the pages on the way down.
Status FindEnds(CdxFileImpl* f, TreeState& t, const std::string& tag, TreeEnds* out) {
  auto fault = [&](uint32_t offset, const std::string& what) {
    return f->Corrupt(offset, "tag " + tag + ": " + what);
  };
  Path path;
  SeekTarget first;
  first.kind = SeekTarget::kFirst;
  XB_RETURN_IF_ERROR(f->Descend(t, first, false, &path));
  const cdx::Node& root = *path.steps[0].node;
  if (!root.root()) return fault(root.offset, "the root page lacks the root attribute");
  if (root.left != cdx::kNoPage || root.right != cdx::kNoPage) {
    return fault(root.offset, "the root page has siblings");
  }
  for (int i = 1; i < path.depth; ++i) {
    if (path.steps[i].node->root()) {
      return fault(path.steps[i].node->offset, "root attribute on a page below the root");
    }
  }
  NodeRef leaf = path.leaf().node;
  if (leaf->left != cdx::kNoPage) return fault(leaf->offset, "the first leaf has a left sibling");
  int index = 0;
  XB_RETURN_IF_ERROR(f->NormalizeForward(t, &leaf, &index, {}, 0, false));
  if (!leaf) return Status::Ok();  // an empty tag
  out->any = true;
  out->first_key.assign(leaf->key(index));
  out->first_recno = leaf->recnos[index];

  SeekTarget last;
  last.kind = SeekTarget::kLast;
  XB_RETURN_IF_ERROR(f->Descend(t, last, true, &path));
  leaf = path.leaf().node;
  if (leaf->right != cdx::kNoPage) return fault(leaf->offset, "the last leaf has a right sibling");
  const bool last_leaf_filled = leaf->count() > 0;
  index = leaf->count() - 1;
  XB_RETURN_IF_ERROR(f->NormalizeBackward(t, &leaf, &index, {}, 0, false));
  if (!leaf) return fault(path.leaf().node->offset, "the last entry cannot be reached");
  out->last_key.assign(leaf->key(index));
  out->last_recno = leaf->recnos[index];
  if (cdx::CompareEntry(out->first_key, out->first_recno, out->last_key, out->last_recno) > 0) {
    return fault(leaf->offset, "its last entry sorts before its first");
  }
  // Every page above the last leaf ends with that leaf's last entry.
  for (int i = 0; last_leaf_filled && i + 1 < path.depth; ++i) {
    const cdx::Node& n = *path.steps[i].node;
    if (n.last_key() != out->last_key || n.last_recno() != out->last_recno) {
      return fault(n.offset, "its last separator differs from the last entry of the tree");
    }
  }
  return Status::Ok();
}

// Whether the entry (key, recno) is what the record says; *why when not.
Status EntryFits(CdxFileImpl* f, const TagState& t, DbfTable* table, const std::string& key,
                 uint32_t recno, std::string* why) {
  std::string rec;
  Status s = recno == 0 ? Status::NotFound("record 0") : table->ReadRecord(recno, &rec);
  if (s.IsNotFound()) {
    *why = "tag " + t.name + ": entry for record " + std::to_string(recno) + ", beyond the table's " +
           std::to_string(table->record_count()) + " records";
    return Status::Ok();
  }
  XB_RETURN_IF_ERROR(s);
  if (!f->ForAccepts(t, rec)) {
    *why = "tag " + t.name + ": record " + std::to_string(recno) +
           " is in the tag but its FOR condition is false";
    return Status::Ok();
  }
  std::string want;
  f->KeyInto(t, rec, &want);
  if (want != key) {
    *why = "tag " + t.name + ": record " + std::to_string(recno) + " is filed under '" +
           t.handle->KeyToText(key) + "', its key is '" + t.handle->KeyToText(want) + "'";
  }
  return Status::Ok();
}

// Whether another seat holds the lock of record `recno` (one try), in a table open
// shared for writing; false when that cannot be told.
bool RecordBusy(DbfTable* table, uint32_t recno) {
  if (table == nullptr || recno == 0 || table->mode() != OpenMode::kShared || table->read_only() ||
      table->IsRecordLockedByMe(recno) || recno > table->record_count()) {
    return false;
  }
  Status s = table->LockRecord(recno);
  if (s.ok()) table->UnlockRecord(recno);
  return s.IsLocked();
}

}  // namespace

Status CdxFile::CheckAtOpen(DbfTable* table) {
  CdxFileImpl& f = *impl_;
  // Several tries: a key that disagrees with its record is only believed when no seat
  // wrote to the index while it was looked at (a record is written before its keys).
  for (int attempt = 0; attempt < 5; ++attempt) {
    std::string key_fault;
    uint32_t fault_recno = 0;
    Status s = f.ReadOp([&]() -> Status {
      key_fault.clear();
      fault_recno = 0;
      if (table != nullptr) XB_RETURN_IF_ERROR(table->RefreshCount());
      for (auto& tp : f.tags_) {
        TagState& t = *tp;
        TreeEnds ends;
        XB_RETURN_IF_ERROR(FindEnds(&f, t.tree, t.name, &ends));
        if (table == nullptr || !t.compiled || !key_fault.empty()) continue;
        if (!ends.any) {
          if (t.for_expression.empty() && table->record_count() > 0) {
            key_fault = "tag " + t.name + " holds no entry, the table has " +
                        std::to_string(table->record_count()) + " records";
          }
          continue;
        }
        XB_RETURN_IF_ERROR(EntryFits(&f, t, table, ends.first_key, ends.first_recno, &key_fault));
        fault_recno = ends.first_recno;
        if (key_fault.empty()) {
          XB_RETURN_IF_ERROR(EntryFits(&f, t, table, ends.last_key, ends.last_recno, &key_fault));
          fault_recno = ends.last_recno;
        }
      }
      return Status::Ok();
    });
    if (!s.ok() || key_fault.empty()) return s;
    if (!f.checks_counter()) return Status::Corruption("index " + f.path_ + ": " + key_fault);
    uint32_t now = 0;
    XB_RETURN_IF_ERROR(f.ReadCounter(&now));
    // The counter's parity says nothing (other programs move it by one per change). A
    // seat between writing a record and moving its entries holds the record's lock,
    // whatever program it is: a record nobody holds, under a counter that did not
    // move, is what the index really says.
    if (now == f.counter_ && !RecordBusy(table, fault_recno)) {
      return Status::Corruption("index " + f.path_ + ": " + key_fault);
    }
    f.DropCache();
  }
  // Seats keep writing to it: busy, not damaged as far as this look can tell.
  return Status::Ok();
}

}  // namespace xb
