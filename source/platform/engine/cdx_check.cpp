// CheckIndex: walks every tree of an index level by level and compares every tag
// with the keys its expression gives for the table's records.
#include <algorithm>
#include <cstdio>

#include "engine/cdx_impl.h"
#include "engine/tools.h"

namespace xb {

using cdx::Hex;

namespace {

// Caps how many problem lines one tree or one tag may add. Past the cap, only a count is appended:
// 53 problems give 50 lines plus "3 more problems not listed".
constexpr size_t kMaxLinesPerTree = 50;

// Makes a key readable in a message. Bytes below 0x20 and the byte 0x7F become \xNN escapes, so
// 0x01 becomes "\x01". Every other byte, 0x80 and above included, is copied unchanged.
std::string Printable(std::string_view key) {
  std::string s;
  for (unsigned char c : key) {
    if (c >= 0x20 && c != 0x7F) {
      s += static_cast<char>(c);
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      s += buf;
    }
  }
  return s;
}

// One leaf entry, gathered in tree order by TreeChecker::Check, which CheckKeys later compares
// with the table's records.
struct Entry {
  std::string key;
  uint32_t recno;
};

// One checker serves every tree of a pass. The shared seen bitmap means a page reached from two
// trees, or from a tree and the free list, is reported. label_ and lines_ are reset by each Check
// call.
class TreeChecker {
 public:
  TreeChecker(CdxFileImpl* f, std::vector<bool>* seen, std::vector<std::string>* problems)
      : f_(f), seen_(seen), problems_(problems) {}

  // Walks one tree; the entries of its leaves, in order, go to *entries.
  Status Check(TreeState& t, const std::string& label, std::vector<Entry>* entries) {
    label_ = label;
    lines_ = 0;
    uint32_t root = 0;
    // A corrupt root is reported and the tree is skipped, so the other trees are still checked.
    // Any other failure ends the whole check.
    Status s = f_->RootOf(t, &root);
    if (s.IsCorruption()) {
      Problem(s.message());
      return Status::Ok();
    }
    XB_RETURN_IF_ERROR(s);
    // Holds what the parent states about a node: its offset and, for children of interior nodes,
    // the separator that must equal the child's last entry. The root has no separator.
    struct Expect {
      uint32_t offset;
      bool has_separator;
      std::string key;
      uint32_t recno;
    };
    // Breadth-first walk. level holds one tree level from left to right, and below collects the
    // level under it.
    std::vector<Expect> level = {{root, false, {}, 0}};
    // The previous leaf entry is carried across leaves, so order is also checked where one leaf
    // ends and the next begins.
    bool have_prev = false;
    std::string prev_key;
    uint32_t prev_recno = 0;
    for (int depth = 0; !level.empty(); ++depth) {
      // Bounding the depth stops a cycle of child links from looping forever.
      if (depth >= kMaxDepth) {
        Problem("more than " + std::to_string(kMaxDepth) + " levels");
        break;
      }
      std::vector<Expect> below;
      int leaves = 0;
      // left is the offset of the last node handled on this level. It is reset after a skipped
      // node so that one bad node does not also produce a sibling-link complaint for its
      // neighbour.
      uint32_t left = cdx::kNoPage;
      for (size_t i = 0; i < level.size(); ++i) {
        const Expect& e = level[i];
        const uint32_t slot = e.offset / cdx::kPageSize;
        // Only page-aligned offsets inside the file are tracked. Any other offset goes straight to
        // ReadNode, whose corruption status is then reported.
        if (e.offset % cdx::kPageSize == 0 && slot < seen_->size()) {
          if ((*seen_)[slot]) {
            Problem("page " + Hex(e.offset) + " is reachable twice");
            left = cdx::kNoPage;
            continue;
          }
          (*seen_)[slot] = true;
        }
        NodeRef n;
        s = f_->ReadNode(t, e.offset, &n);
        if (s.IsCorruption()) {
          Problem(s.message());
          left = cdx::kNoPage;
          continue;
        }
        XB_RETURN_IF_ERROR(s);
        const std::string where = "page " + Hex(e.offset) + ": ";
        // The root attribute must be set at depth 0 and nowhere else.
        if (n->root() != (depth == 0)) {
          Problem(where + (depth == 0 ? "root node without the root attribute"
                                      : "root attribute on a node below the root"));
        }
        if (left != cdx::kNoPage && n->left != left) {
          Problem(where + "left sibling " + Hex(n->left) + ", expected " + Hex(left));
        }
        if (i == 0 && n->left != cdx::kNoPage) {
          Problem(where + "first node of its level has a left sibling " + Hex(n->left));
        }
        // The nodes of a level must form a chain. Each right link names the next node queued for
        // this level, and the last node's link is kNoPage.
        const uint32_t want_right = i + 1 < level.size() ? level[i + 1].offset : cdx::kNoPage;
        if (n->right != want_right) {
          Problem(where + "right sibling " + Hex(n->right) + ", expected " + Hex(want_right));
        }
        left = e.offset;
        // An interior entry's key and record number must equal the last entry of the child it
        // points to.
        if (n->count() > 0 && e.has_separator &&
            (n->last_key() != e.key || n->last_recno() != e.recno)) {
          Problem(where + "separator above (" + Printable(e.key) + ", " + std::to_string(e.recno) +
                  ") differs from the last entry (" + Printable(n->last_key()) + ", " +
                  std::to_string(n->last_recno()) + ")");
        }
        // Entries inside a node must strictly ascend by (key, record number), so two equal pairs
        // are reported as out of order.
        for (int k = 1; k < n->count(); ++k) {
          if (cdx::CompareEntry(n->key(k - 1), n->recnos[k - 1], n->key(k), n->recnos[k]) >= 0) {
            Problem(where + "entries " + std::to_string(k - 1) + " and " + std::to_string(k) +
                    " out of order");
          }
        }
        if (n->leaf()) {
          ++leaves;
          for (int k = 0; k < n->count(); ++k) {
            if (have_prev && cdx::CompareEntry(prev_key, prev_recno, n->key(k), n->recnos[k]) >= 0) {
              // Order inside a leaf was already checked above. Here only each leaf's first entry
              // is compared with the previous leaf's last, so one disorder is not reported twice.
              if (k == 0) Problem(where + "first entry not after the previous leaf's last");
            }
            prev_key.assign(n->key(k));
            prev_recno = n->recnos[k];
            have_prev = true;
            // entries is null for the tag directory, whose entries are not compared with records.
            if (entries != nullptr) entries->push_back({prev_key, prev_recno});
          }
        } else {
          if (n->count() == 0) Problem(where + "interior node without entries");
          for (int k = 0; k < n->count(); ++k) {
            below.push_back({n->children[k], true, std::string(n->key(k)), n->recnos[k]});
          }
        }
      }
      // All leaves must be at the same depth. A level that holds both leaves and interior nodes is
      // reported.
      if (leaves != 0 && !below.empty()) {
        Problem("leaves and interior nodes mixed on level " + std::to_string(depth));
      }
      // The walk ends after a level that queues no children, which is a level of leaves only.
      level.swap(below);
    }
    if (lines_ > kMaxLinesPerTree) {
      problems_->push_back(label_ + ": " + std::to_string(lines_ - kMaxLinesPerTree) +
                           " more problems not listed");
    }
    return Status::Ok();
  }

  // Counts every problem but keeps only the first kMaxLinesPerTree of them.
  void Problem(const std::string& what) {
    if (++lines_ <= kMaxLinesPerTree) problems_->push_back(label_ + ": " + what);
  }

 private:
  CdxFileImpl* f_;
  std::vector<bool>* seen_;
  std::vector<std::string>* problems_;
  std::string label_;
  size_t lines_ = 0;
};

// Follows the free-page chain. The head is the 4 bytes at file offset 4, and each free page's
// first 4 bytes link to the next. A value of 0 or kNoPage ends the chain. A page already seen is
// either in a tree or repeated in the chain, so the seen check also stops loops.
Status CheckFreeList(CdxFileImpl* f, std::vector<bool>* seen, std::vector<std::string>* problems) {
  uint8_t b[4];
  ++f->io_reads_;
  XB_RETURN_IF_ERROR(f->ReadRaw(4, 4, b));
  uint32_t at = cdx::GetU32(b);
  size_t steps = 0;
  while (at != 0 && at != cdx::kNoPage) {
    if (!f->ValidPageOffset(at)) {
      problems->push_back("free-page list: page " + Hex(at) + " is outside the file");
      return Status::Ok();
    }
    const uint32_t slot = at / cdx::kPageSize;
    // At step 0 the page is the list head, which cannot be a repeat, so the message says only "in
    // use".
    if ((*seen)[slot]) {
      problems->push_back("free-page list: page " + Hex(at) +
                          (steps == 0 ? " is in use" : " is in use or listed twice"));
      return Status::Ok();
    }
    (*seen)[slot] = true;
    XB_RETURN_IF_ERROR(f->ReadRaw(at, 4, b));
    at = cdx::GetU32(b);
    ++steps;
  }
  return Status::Ok();
}

// Compares a tag's entries with the keys its expression gives for every record.
Status CheckKeys(DbfTable* table, CdxFileImpl* f, TagState& t, const std::vector<Entry>& entries,
                 std::vector<std::string>* problems) {
  // The count is refreshed first, so entries are judged against the table as it stands during this
  // pass.
  XB_RETURN_IF_ERROR(table->RefreshCount());
  const uint32_t count = table->record_count();
  const std::string label = "tag " + t.name;
  size_t lines = 0;
  auto problem = [&](const std::string& what) {
    if (++lines <= kMaxLinesPerTree) problems->push_back(label + ": " + what);
  };
  // present is indexed by record number from 1 to count and counts how often each record appears;
  // slot 0 is unused.
  std::vector<uint8_t> present(size_t{count} + 1, 0);
  const CdxTag* tag = t.handle.get();
  std::string rec, key;
  for (const Entry& e : entries) {
    if (e.recno == 0 || e.recno > count) {
      problem("entry for record " + std::to_string(e.recno) + ", beyond the table's " +
              std::to_string(count) + " records");
      continue;
    }
    // The post-increment lets the first appearance through and reports every later one.
    if (present[e.recno]++ != 0) {
      problem("record " + std::to_string(e.recno) + " is in the tag more than once");
      continue;
    }
    XB_RETURN_IF_ERROR(table->ReadRecord(e.recno, &rec));
    // An entry whose record fails the FOR condition is reported, and its key is not compared.
    if (!f->ForAccepts(t, rec)) {
      problem("record " + std::to_string(e.recno) + " is in the tag but its FOR condition is false");
      continue;
    }
    f->KeyInto(t, rec, &key);
    if (key != e.key) {
      problem("record " + std::to_string(e.recno) + " is filed under '" +
              Printable(tag->KeyToText(e.key)) + "', its key is '" +
              Printable(tag->KeyToText(key)) + "'");
    }
  }
  const bool unique = (t.options & cdx::kOptUnique) != 0;
  // Every record with no entry is read. Records the FOR condition excludes rightly have none, and
  // for a UNIQUE tag no record is reported missing.
  for (uint32_t r = 1; r <= count; ++r) {
    if (present[r] != 0) continue;
    XB_RETURN_IF_ERROR(table->ReadRecord(r, &rec));
    if (!f->ForAccepts(t, rec) || unique) continue;
    problem("record " + std::to_string(r) + " is missing");
  }
  if (lines > kMaxLinesPerTree) {
    problems->push_back(label + ": " + std::to_string(lines - kMaxLinesPerTree) +
                        " more problems not listed");
  }
  return Status::Ok();
}

// One full pass: mark the header pages, walk the directory and every tag, compare keys, then
// follow the free list. All steps share one seen bitmap.
Status CheckOnce(DbfTable* table, CdxFileImpl* f, std::vector<std::string>* problems) {
  // One flag per page-sized slot of the file, with one spare.
  std::vector<bool> seen(f->file_size_ / cdx::kPageSize + 1, false);
  seen[0] = seen[1] = true;  // the file header
  for (auto& t : f->tags_) {
    // Each tag header's two page slots are marked, so a tree link into a header is reported as
    // reachable twice.
    const uint32_t slot = t->tree.header_offset / cdx::kPageSize;
    if (slot + 1 < seen.size()) seen[slot] = seen[slot + 1] = true;
  }
  TreeChecker checker(f, &seen, problems);
  XB_RETURN_IF_ERROR(checker.Check(f->directory_, "tag directory", nullptr));
  std::vector<Entry> entries;
  for (auto& t : f->tags_) {
    entries.clear();
    XB_RETURN_IF_ERROR(checker.Check(t->tree, "tag " + t->name, &entries));
    // Keys are compared only when a table is given and the tag's expression compiled.
    if (table != nullptr && t->compiled) XB_RETURN_IF_ERROR(CheckKeys(table, f, *t, entries, problems));
  }
  return CheckFreeList(f, &seen, problems);
}

}  // namespace

Status CheckIndex(DbfTable* table, CdxFile* index, std::vector<std::string>* problems) {
  CdxFileImpl* f = index->impl_.get();
  // Tags are compiled on demand. CompileTags stops at the first failure, which is recorded as a
  // problem. The structure check still runs, and tags left uncompiled skip the key comparison.
  if (table != nullptr) {
    bool compiled = true;
    for (auto& t : f->tags_) compiled = compiled && t->compiled != nullptr;
    if (!compiled) {
      Status s = f->CompileTags(table->fields());
      if (!s.ok()) problems->push_back("keys not compared with the table: " + s.message());
    }
  }
  // Another seat may change the file meanwhile: the check runs again until it saw
  // one state of the file.
  std::vector<std::string> found;
  XB_RETURN_IF_ERROR(f->ReadOp([&] {
    // ReadOp may run the pass more than once. Clearing found each time means only the last pass's
    // problems are appended to the caller's list.
    found.clear();
    return CheckOnce(table, f, &found);
  }));
  problems->insert(problems->end(), found.begin(), found.end());
  return Status::Ok();
}

}  // namespace xb
