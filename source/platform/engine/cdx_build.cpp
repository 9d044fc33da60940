// Building index files from a table: one pass over the records computes the keys of
// every tag, each tag's keys are sorted (tags in parallel), and the trees are written
// bottom-up, leaves filled as far as they go.
//
// Layout of a built file: file header at 0, the tag directory's root leaf at 0x400,
// then per tag its 1024-byte header, its leaves and its interior levels (root last).
#include <algorithm>
#include <atomic>
#include <thread>

#include "engine/cdx_impl.h"
#include "port/path.h"

namespace xb {

namespace {

using cdx::Node;

struct BuildTag {
  std::string name;
  std::string expression;
  std::string for_expression;
  uint8_t options = cdx::kOptTag;
  uint16_t key_length = 0;
  KeyKind kind = KeyKind::kChar;
  const Expression* key_expr = nullptr;
  const Expression* for_expr = nullptr;
  std::unique_ptr<Expression> owned_key;

  // key_length bytes per entry, and its record number: in record order as collected,
  // in key order once sorted.
  std::string keys;
  std::vector<uint32_t> recnos;

  uint8_t pad() const { return kind == KeyKind::kBinary ? cdx::kPadBinary : cdx::kPadChar; }
  std::string_view key(uint32_t i) const {
    return std::string_view(keys).substr(size_t{i} * key_length, key_length);
  }
};

bool ValidTagName(const std::string& name) {
  if (name.empty()) return false;
  for (size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    const bool letter = (c >= 'A' && c <= 'Z') || c == '_';
    const bool digit = c >= '0' && c <= '9';
    if (!letter && !(digit && i > 0)) return false;
  }
  return true;
}

// Compiles a key expression and fixes the key's kind and length.
Status PrepareKey(const std::vector<FieldDef>& fields, BuildTag* b, bool keep_length) {
  if (!b->key_expr) {
    Status s = Expression::Compile(b->expression, fields, &b->owned_key);
    if (!s.ok()) return Status::InvalidArgument("tag " + b->name + ": " + s.message());
    b->key_expr = b->owned_key.get();
  }
  const Type type = b->key_expr->result_type();
  if (type == Type::kChar) {
    b->kind = KeyKind::kChar;
    if (!keep_length) {
      const size_t len = b->key_expr->result_length();
      if (len < 1 || len > static_cast<size_t>(cdx::kMaxKeyLength)) {
        return Status::InvalidArgument("tag " + b->name + ": key expression " + b->expression +
                                       " gives " + std::to_string(len) +
                                       "-character keys (1 to 240 allowed)");
      }
      b->key_length = static_cast<uint16_t>(len);
    }
  } else if (type == Type::kNumeric || type == Type::kDate) {
    b->kind = KeyKind::kBinary;
    b->key_length = 8;
  } else {
    return Status::InvalidArgument("tag " + b->name + ": key expression " + b->expression +
                                   " does not give a character, number or date");
  }
  return Status::Ok();
}

// Gives each record of the table, with its number, reading about a megabyte at a time;
// `after` is told how many records each chunk held.
template <class OnRecord, class AfterChunk>
Status ForEachRecord(DbfTable* table, OnRecord&& on_record, AfterChunk&& after) {
  const uint32_t count = table->record_count();
  const uint64_t header = table->header().header_length;
  const uint32_t rec_len = table->record_length();
  if (count == 0 || rec_len == 0) return Status::Ok();
  const uint32_t chunk = std::max<uint32_t>(1, (1u << 20) / rec_len);
  std::string buf;
  for (uint32_t first = 1; first <= count;) {
    const uint32_t n = std::min(chunk, count - first + 1);
    buf.resize(size_t{n} * rec_len);
    XB_RETURN_IF_ERROR(
        table->file()->Read(header + uint64_t{first - 1} * rec_len, buf.size(), buf.data()));
    for (uint32_t i = 0; i < n; ++i) {
      on_record(std::string_view(buf.data() + size_t{i} * rec_len, rec_len), first + i);
    }
    first += n;
    after(n);
  }
  return Status::Ok();
}

void StartTag(BuildTag& b, uint32_t count) {
  b.keys.clear();
  b.recnos.clear();
  b.keys.reserve(size_t{count} * b.key_length);
  b.recnos.reserve(count);
}

// The record's entry, unless the tag's FOR condition leaves it out.
void AddEntry(BuildTag& b, std::string_view rec, uint32_t recno) {
  if (b.for_expr != nullptr) {
    const Value v = b.for_expr->Evaluate(rec);
    if (v.type != Type::kLogical || !v.log) return;
  }
  AppendKeyBytes(b.key_expr->Evaluate(rec), b.kind, b.key_length, &b.keys);
  b.recnos.push_back(recno);
}

Status CollectKeys(DbfTable* table, std::vector<BuildTag>& tags, const ProgressFn& progress) {
  XB_RETURN_IF_ERROR(table->RefreshCount());
  const uint32_t count = table->record_count();
  for (BuildTag& b : tags) StartTag(b, count);
  uint32_t done = 0;
  return ForEachRecord(
      table,
      [&](std::string_view rec, uint32_t recno) {
        for (BuildTag& b : tags) AddEntry(b, rec, recno);
      },
      [&](uint32_t n) {
        done += n;
        if (progress) progress(done, count);
      });
}

// Sorts a tag's entries and lays them out again in key order, so that writing the tree
// reads them front to back rather than jumping all over memory.
void SortTag(BuildTag& b) {
  // The first 16 key bytes ride along as two integers, so that keys of up to 16 bytes
  // (most tags: a date and a few characters) sort, and are laid out again, without
  // touching the key store.
  struct Item {
    uint64_t hi, lo;
    uint32_t idx, recno;
  };
  const uint32_t n = static_cast<uint32_t>(b.recnos.size());
  const size_t len = b.key_length;
  std::vector<Item> items(n);
  for (uint32_t i = 0; i < n; ++i) {
    const uint8_t* k = reinterpret_cast<const uint8_t*>(b.keys.data()) + size_t{i} * len;
    uint64_t hi = 0, lo = 0;
    for (size_t j = 0; j < 8; ++j) hi = (hi << 8) | (j < len ? k[j] : 0);
    for (size_t j = 8; j < 16; ++j) lo = (lo << 8) | (j < len ? k[j] : 0);
    items[i] = {hi, lo, i, b.recnos[i]};
  }
  const bool short_keys = len <= 16;
  const char* keys = b.keys.data();
  // Entries were collected in record order, so equal keys keep it by index.
  std::sort(items.begin(), items.end(), [keys, len](const Item& x, const Item& y) {
    if (x.hi != y.hi) return x.hi < y.hi;
    if (x.lo != y.lo) return x.lo < y.lo;
    if (len > 16) {
      const int c = std::memcmp(keys + size_t{x.idx} * len + 16, keys + size_t{y.idx} * len + 16, len - 16);
      if (c != 0) return c < 0;
    }
    return x.idx < y.idx;
  });
  // Short keys are all in the items: the collected arrays take the sorted entries in
  // place (no second copy of a large table's keys). Longer ones are copied out.
  std::string copy;
  if (!short_keys) copy.resize(size_t{n} * len);
  char* dest = short_keys ? b.keys.data() : copy.data();
  size_t out = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const Item& it = items[i];
    char* k = dest + out * len;
    if (short_keys) {
      for (size_t j = 0; j < len; ++j) {
        k[j] = static_cast<char>(j < 8 ? it.hi >> (56 - 8 * j) : it.lo >> (56 - 8 * (j - 8)));
      }
    } else {
      std::memcpy(k, keys + size_t{it.idx} * len, len);
    }
    // UNIQUE keeps the first record of every key.
    if ((b.options & cdx::kOptUnique) != 0 && out > 0 && std::memcmp(k - len, k, len) == 0) continue;
    b.recnos[out++] = it.recno;
  }
  if (!short_keys) b.keys.swap(copy);
  b.keys.resize(out * len);
  b.recnos.resize(out);
}

void SortAll(std::vector<BuildTag>& tags) {
  const unsigned workers =
      std::min<unsigned>(static_cast<unsigned>(tags.size()), std::max(1u, std::thread::hardware_concurrency()));
  if (workers <= 1) {
    for (BuildTag& b : tags) SortTag(b);
    return;
  }
  std::atomic<size_t> next{0};
  auto work = [&] {
    for (size_t i = next++; i < tags.size(); i = next++) SortTag(tags[i]);
  };
  std::vector<std::thread> threads;
  for (unsigned w = 1; w < workers; ++w) threads.emplace_back(work);
  work();
  for (auto& t : threads) t.join();
}

// Appends pages at the end of the file being written, 64 KB at a time. Larger writes
// would save little, and the system may then keep the file in large blocks of memory
// that every later one-page write of an update has to walk and write back whole.
constexpr size_t kSinkChunk = 64u << 10;

class PageSink {
 public:
  PageSink(port::File* file, uint32_t start) : file_(file), next_(start), buffer_start_(start) {}
  uint32_t next() const { return next_; }
  Status Add(const uint8_t* page) {
    if (uint64_t{next_} + cdx::kPageSize > 0x7FFFFE00ull) {
      return Status::NotSupported("index " + file_->path() + " would grow into the lock area");
    }
    buffer_.insert(buffer_.end(), page, page + cdx::kPageSize);
    next_ += cdx::kPageSize;
    if (buffer_.size() >= kSinkChunk) return Flush();
    return Status::Ok();
  }
  // Leaves room (written later directly).
  Status Skip(uint32_t bytes) {
    XB_RETURN_IF_ERROR(Flush());
    next_ += bytes;
    buffer_start_ = next_;
    return Status::Ok();
  }
  Status Flush() {
    if (!buffer_.empty()) XB_RETURN_IF_ERROR(file_->Write(buffer_start_, buffer_.data(), buffer_.size()));
    buffer_.clear();
    buffer_start_ = next_;
    return Status::Ok();
  }

 private:
  port::File* file_;
  uint32_t next_;
  uint32_t buffer_start_;
  std::vector<uint8_t> buffer_;
};

// Sorted entries of one tree: keys[order[i]], recnos[order[i]] (order null: in the
// order they are stored).
struct Sorted {
  const std::string* keys;
  const std::vector<uint32_t>* recnos;
  const std::vector<uint32_t>* order;
  uint16_t key_length;
  uint8_t pad;
  std::string_view key(uint32_t idx) const {
    return std::string_view(*keys).substr(size_t{idx} * key_length, key_length);
  }
  uint32_t size() const { return static_cast<uint32_t>(order ? order->size() : recnos->size()); }
  uint32_t at(uint32_t i) const { return order ? (*order)[i] : i; }
};

Status WriteTree(const Sorted& s, PageSink* sink, uint32_t* root) {
  const uint32_t n = s.size();
  uint8_t page[cdx::kPageSize];
  // Each level's nodes, as (index of its last entry, page offset).
  std::vector<std::pair<uint32_t, uint32_t>> level;

  // Leaves: filled until the next entry would not fit.
  cdx::LeafPacker packer(s.key_length, s.pad);
  uint32_t prev_leaf = cdx::kNoPage;
  uint32_t leaf = cdx::kNoPage;
  auto emit_leaf = [&](bool last) -> Status {
    leaf = sink->next();
    const bool root = last && prev_leaf == cdx::kNoPage;
    packer.Finish(cdx::kAttrLeaf | (root ? cdx::kAttrRoot : 0), prev_leaf,
                  last ? cdx::kNoPage : leaf + cdx::kPageSize, page);
    XB_RETURN_IF_ERROR(sink->Add(page));
    prev_leaf = leaf;
    return Status::Ok();
  };
  uint32_t last_idx = 0;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t idx = s.at(i);
    const std::string_view k = s.key(idx);
    const uint32_t r = (*s.recnos)[idx];
    if (!packer.Add(k, r)) {
      XB_RETURN_IF_ERROR(emit_leaf(false));
      level.emplace_back(last_idx, leaf);
      packer.Add(k, r);
    }
    last_idx = idx;
  }
  XB_RETURN_IF_ERROR(emit_leaf(true));
  if (n > 0) level.emplace_back(last_idx, leaf);
  *root = leaf;

  // Interior levels, entries spread evenly over as few nodes as hold them.
  const size_t cap = cdx::InteriorCapacity(s.key_length);
  while (level.size() > 1) {
    const size_t m = level.size();
    const size_t nodes = (m + cap - 1) / cap;
    std::vector<std::pair<uint32_t, uint32_t>> up;
    const uint32_t first = sink->next();
    for (size_t j = 0; j < nodes; ++j) {
      const size_t from = j * m / nodes, to = (j + 1) * m / nodes;
      Node in;
      in.key_length = s.key_length;
      in.offset = first + static_cast<uint32_t>(j) * cdx::kPageSize;
      in.attr = nodes == 1 ? cdx::kAttrRoot : 0;
      in.left = j == 0 ? cdx::kNoPage : in.offset - cdx::kPageSize;
      in.right = j + 1 == nodes ? cdx::kNoPage : in.offset + cdx::kPageSize;
      for (size_t e = from; e < to; ++e) {
        const uint32_t idx = level[e].first;
        in.InsertEntry(in.count(), s.key(idx), (*s.recnos)[idx], level[e].second);
      }
      cdx::EncodeNode(in, s.pad, page);
      XB_RETURN_IF_ERROR(sink->Add(page));
      up.emplace_back(level[to - 1].first, in.offset);
      *root = in.offset;
    }
    level.swap(up);
  }
  return Status::Ok();
}

// Writes a whole index file; returns its size.
Status WriteIndexFile(port::File* file, std::vector<BuildTag>& tags, uint32_t counter,
                      uint64_t* size) {
  PageSink sink(file, cdx::kHeaderSize + cdx::kPageSize);
  std::vector<uint32_t> header_offsets;
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> headers;
  for (BuildTag& b : tags) {
    const uint32_t at = sink.next();
    XB_RETURN_IF_ERROR(sink.Skip(cdx::kHeaderSize));
    uint32_t root = 0;
    const Sorted s{&b.keys, &b.recnos, nullptr, b.key_length, b.pad()};
    XB_RETURN_IF_ERROR(WriteTree(s, &sink, &root));
    cdx::IndexHeader h;
    h.root = root;
    h.key_length = b.key_length;
    h.options = static_cast<uint8_t>(cdx::kOptTag | (b.options & cdx::kOptUnique) |
                                     (b.for_expression.empty() ? 0 : cdx::kOptFor));
    h.expression = b.expression;
    h.for_expression = b.for_expression;
    std::vector<uint8_t> bytes(cdx::kHeaderSize);
    cdx::EncodeIndexHeader(h, bytes.data());
    headers.emplace_back(at, std::move(bytes));
    header_offsets.push_back(at);
  }

  // The tag directory: names padded to 10, "record numbers" = header offsets.
  constexpr uint16_t kNameLength = 10;
  std::string names;
  std::vector<uint32_t> order(tags.size());
  for (size_t i = 0; i < tags.size(); ++i) {
    std::string n = tags[i].name;
    n.resize(kNameLength, ' ');
    names += n;
    order[i] = static_cast<uint32_t>(i);
  }
  std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
    return cdx::CompareEntry(std::string_view(names).substr(a * kNameLength, kNameLength),
                             header_offsets[a],
                             std::string_view(names).substr(b * kNameLength, kNameLength),
                             header_offsets[b]) < 0;
  });
  const Sorted dir{&names, &header_offsets, &order, kNameLength, cdx::kPadChar};
  cdx::LeafSizer sizer(kNameLength, cdx::kPadChar);
  bool one_leaf = true;
  for (uint32_t i : order) {
    if (sizer.BytesWith(dir.key(i), header_offsets[i]) > cdx::kLeafSpace) one_leaf = false;
    sizer.Add(dir.key(i), header_offsets[i]);
  }
  uint32_t dir_root = cdx::kHeaderSize;
  uint32_t free_head = 0;
  uint8_t page[cdx::kPageSize];
  if (one_leaf) {
    Node leaf;
    leaf.offset = cdx::kHeaderSize;
    leaf.attr = cdx::kAttrRoot | cdx::kAttrLeaf;
    leaf.key_length = kNameLength;
    for (uint32_t i : order) leaf.InsertEntry(leaf.count(), dir.key(i), header_offsets[i]);
    cdx::EncodeNode(leaf, cdx::kPadChar, page);
  } else {
    XB_RETURN_IF_ERROR(WriteTree(dir, &sink, &dir_root));
    std::memset(page, 0, sizeof page);  // unused: the first free page
    free_head = cdx::kHeaderSize;
  }
  XB_RETURN_IF_ERROR(sink.Flush());
  XB_RETURN_IF_ERROR(file->Write(cdx::kHeaderSize, page, cdx::kPageSize));
  for (const auto& [at, bytes] : headers) {
    XB_RETURN_IF_ERROR(file->Write(at, bytes.data(), bytes.size()));
  }
  cdx::IndexHeader fh;
  fh.root = dir_root;
  fh.free_list = free_head;
  fh.counter = counter;
  fh.key_length = kNameLength;
  fh.options = cdx::kOptFileHeader;
  uint8_t header[cdx::kHeaderSize];
  cdx::EncodeIndexHeader(fh, header);
  XB_RETURN_IF_ERROR(file->Write(0, header, sizeof header));
  *size = sink.next();
  return Status::Ok();
}

// Pages past the new end of a file rebuilt in place go on the free-page list (first
// to be taken, in file order) instead of being cut off: a seat that has the file open
// may be reading it through a view, and a view must never reach past the file's end.
Status FreeTail(port::File* file, uint64_t from, uint64_t to) {
  uint8_t b[4];
  XB_RETURN_IF_ERROR(file->Read(cdx::kHeaderFreeListOffset, 4, b));
  uint32_t after = cdx::GetU32(b);
  if (after == cdx::kNoPage) after = 0;
  constexpr uint64_t kChunk = 2048 * cdx::kPageSize;
  std::vector<uint8_t> chunk;
  for (uint64_t at = from; at < to; at += chunk.size()) {
    chunk.assign(std::min(kChunk, to - at), 0);
    for (uint64_t p = 0; p < chunk.size(); p += cdx::kPageSize) {
      const uint64_t next = at + p + cdx::kPageSize;
      cdx::PutU32(&chunk[p], next < to ? static_cast<uint32_t>(next) : after);
    }
    XB_RETURN_IF_ERROR(file->Write(at, chunk.data(), chunk.size()));
  }
  cdx::PutU32(b, static_cast<uint32_t>(from));
  return file->Write(cdx::kHeaderFreeListOffset, b, 4);
}

// One tag's keys on a thread of its own: the table read again in chunks (from the
// system's cache by then), the keys evaluated and sorted, while the other tags are
// done beside it. *done counts records, summed over the tags; `tell`, when given, is
// told the share done after every chunk.
Status CollectAndSortTag(DbfTable* table, BuildTag& b, std::atomic<uint64_t>* done, size_t tags,
                         const ProgressFn* tell) {
  const uint32_t count = table->record_count();
  StartTag(b, count);
  XB_RETURN_IF_ERROR(ForEachRecord(
      table, [&](std::string_view rec, uint32_t recno) { AddEntry(b, rec, recno); },
      [&](uint32_t n) {
        *done += n;
        if (tell != nullptr) (*tell)(std::min<uint64_t>(*done / tags, count), count);
      }));
  SortTag(b);
  return Status::Ok();
}

Status BuildKeys(DbfTable* table, std::vector<BuildTag>& tags, const ProgressFn& progress) {
  const unsigned workers = std::min<unsigned>(static_cast<unsigned>(tags.size()),
                                              std::max(1u, std::thread::hardware_concurrency()));
  XB_RETURN_IF_ERROR(table->RefreshCount());
  const uint32_t count = table->record_count();
  if (workers <= 1 || count == 0 || table->record_length() == 0) {
    XB_RETURN_IF_ERROR(CollectKeys(table, tags, progress));
    SortAll(tags);
    return Status::Ok();
  }
  // Tags are independent: each is read, evaluated and sorted by one worker, so that
  // reading and evaluating overlap with sorting. Progress is told on this thread only
  // (it may be a window's).
  std::atomic<size_t> next{0};
  std::atomic<uint64_t> done{0};
  std::vector<Status> results(tags.size());
  auto work = [&](bool tell) {
    for (size_t i = next++; i < tags.size(); i = next++) {
      results[i] = CollectAndSortTag(table, tags[i], &done, tags.size(),
                                     tell && progress ? &progress : nullptr);
    }
  };
  std::vector<std::thread> threads;
  for (unsigned w = 1; w < workers; ++w) threads.emplace_back(work, false);
  work(true);
  for (auto& t : threads) t.join();
  for (const Status& r : results) XB_RETURN_IF_ERROR(r);
  if (progress) progress(count, count);
  return Status::Ok();
}

}  // namespace

Status CdxFile::Create(const std::string& path, DbfTable* table, const std::vector<TagSpec>& specs,
                       const ProgressFn& progress) {
  if (table == nullptr) return Status::InvalidArgument("no table to index for " + path);
  std::vector<BuildTag> tags(specs.size());
  for (size_t i = 0; i < specs.size(); ++i) {
    BuildTag& b = tags[i];
    b.name = port::UpperAscii(specs[i].name.substr(0, 10));
    if (!ValidTagName(b.name)) {
      return Status::InvalidArgument("tag name '" + specs[i].name +
                                     "' is not a name (letters, digits and _)");
    }
    for (size_t j = 0; j < i; ++j) {
      if (tags[j].name == b.name) {
        return Status::InvalidArgument("two tags named " + b.name + " (names are cut to 10)");
      }
    }
    b.expression = specs[i].expression;
    if (b.expression.empty() || !cdx::ExpressionsFit(b.expression, "")) {
      return Status::InvalidArgument("tag " + b.name + ": key expression empty or too long");
    }
    XB_RETURN_IF_ERROR(PrepareKey(table->fields(), &b, false));
  }
  XB_RETURN_IF_ERROR(BuildKeys(table, tags, progress));
  // A file replaced in place continues its counter, so that no seat that still has
  // it open can take the new pages for the ones it cached. It is rewritten over the
  // old bytes, never emptied or cut (see FreeTail), unless it was no index at all.
  std::unique_ptr<port::File> file;
  uint32_t counter = 0;
  uint64_t old_size = 0;
  if (port::Exists(path) && port::File::Open(path, port::Access::kReadWrite, &file).ok()) {
    uint8_t b[4];
    XB_RETURN_IF_ERROR(file->Size(&old_size));
    if (old_size >= cdx::kHeaderCounterOffset + 4 && file->Read(8, 4, b).ok()) {
      counter = (cdx::GetU32BE(b) | 1u) + 1u;
    }
  } else {
    XB_RETURN_IF_ERROR(port::File::Create(path, &file));
  }
  uint64_t size = 0;
  XB_RETURN_IF_ERROR(WriteIndexFile(file.get(), tags, counter, &size));
  if (old_size <= size) return Status::Ok();
  if (old_size % cdx::kPageSize != 0 || old_size < cdx::kHeaderSize + cdx::kPageSize) {
    return file->Truncate(size);  // nobody can have had it open as an index
  }
  return FreeTail(file.get(), size, old_size);
}

Status CdxFile::Reindex(DbfTable* table, const ProgressFn& progress) {
  CdxFileImpl& f = *impl_;
  if (table == nullptr) return Status::InvalidArgument("no table to index for " + f.path_);
  if (f.read_only_) return Status::ReadOnly("index " + f.path_ + " is open read-only");
  if (f.mode_ != OpenMode::kExclusive || table->mode() != OpenMode::kExclusive) {
    return Status::InvalidArgument("rebuilding " + f.path_ +
                                   " needs the table and the index opened exclusively");
  }
  if (f.writing_) return Status::InvalidArgument("index " + f.path_ + ": update in progress");
  bool compiled = true;
  for (auto& t : f.tags_) compiled = compiled && t->compiled != nullptr;
  if (!compiled) XB_RETURN_IF_ERROR(f.CompileTags(table->fields()));

  std::vector<BuildTag> tags(f.tags_.size());
  for (size_t i = 0; i < tags.size(); ++i) {
    const TagState& t = *f.tags_[i];
    BuildTag& b = tags[i];
    b.name = t.name;
    b.expression = t.expression;
    b.for_expression = t.for_expression;
    b.options = t.options;
    b.key_expr = t.compiled.get();
    b.for_expr = t.for_compiled.get();
    b.key_length = t.tree.key_length;
    XB_RETURN_IF_ERROR(PrepareKey(table->fields(), &b, true));
  }
  XB_RETURN_IF_ERROR(BuildKeys(table, tags, progress));
  // Counter moves on (and stays even) so that anything cached on the old pages goes.
  const uint32_t counter = (f.counter_ | 1u) + 1u;
  // Cutting the file needs it unmapped (Windows refuses otherwise); the next read maps
  // it again.
  f.DropView();
  uint64_t size = 0;
  XB_RETURN_IF_ERROR(WriteIndexFile(f.file_.get(), tags, counter, &size));
  XB_RETURN_IF_ERROR(f.file_->Truncate(size));
  f.DropCache();
  return f.LoadStructure();
}

}  // namespace xb
