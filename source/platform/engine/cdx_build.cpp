// Building index files from a table: one pass over the records, split between the
// processor's cores, computes the keys of every tag and drops each into one of its key
// ranges (some sixteen thousand entries each), chosen from a sample of the table; the
// ranges are then sorted one by one, on every core, while the trees are written
// bottom-up from the ranges already sorted, leaves filled as far as they go.
//
// Layout of a built file: file header at 0, the tag directory's root leaf at 0x400,
// then per tag its 1024-byte header, its leaves and its interior levels (root last).
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>

#include "engine/cdx_impl.h"
#include "engine/expr_functions.h"
#include "port/memory.h"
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

  uint8_t pad() const { return kind == KeyKind::kBinary ? cdx::kPadBinary : cdx::kPadChar; }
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

// A key expression that only joins character fields and DTOS() of date fields (every
// tag of the diary's tables): its key is the record's own bytes, copied. A date whose
// bytes are not plainly a date, and any other expression, goes through the evaluator.
struct KeyPlan {
  struct Slice {
    uint32_t offset;
    uint16_t width;
    bool date;
    bool wide;  // 16 bytes can be copied at once: the record has them, the slice is shorter
  };
  // Keys of up to 16 bytes are put together as two big-endian integers (the way they
  // are sorted) without passing through memory: the slices cut where the second
  // integer begins, each with the shift that puts it in place.
  struct Piece {
    uint32_t offset;
    uint8_t width, shift, word;
    bool load8;  // the record has 8 bytes from the offset on
  };
  std::vector<Slice> slices;
  std::vector<Piece> pieces;
  std::vector<uint32_t> dates;
  bool usable = false;

  void CutPieces(uint32_t record_length) {
    uint32_t pos = 0;
    for (const Slice& s : slices) {
      if (s.date) dates.push_back(s.offset);
      for (uint32_t done = 0; done < s.width && pos < 16;) {
        const uint32_t w = std::min<uint32_t>(s.width - done, 8 - pos % 8);
        const uint32_t at = s.offset + done;
        pieces.push_back({at, static_cast<uint8_t>(w), static_cast<uint8_t>(8 * (8 - pos % 8 - w)),
                          static_cast<uint8_t>(pos / 8), at + 8 <= record_length});
        pos += w;
        done += w;
      }
    }
  }

  // The key as two integers, bytes past its length zero; false when the evaluator
  // must decide.
  bool Words(const char* rec, uint64_t* hi, uint64_t* lo) const {
    for (uint32_t d : dates) {
      if (!PlainDate(rec + d)) return false;
    }
    PutWords(rec, hi, lo);
    return true;
  }
  // The same for a record whose dates are known to be plain.
  void PutWords(const char* rec, uint64_t* hi, uint64_t* lo) const {
    uint64_t word[2] = {0, 0};
    for (const Piece& p : pieces) {
      uint64_t v = 0;
      if (p.load8) {
        std::memcpy(&v, rec + p.offset, 8);
        v = __builtin_bswap64(v) >> (64 - 8 * p.width);
      } else {
        for (uint32_t i = 0; i < p.width; ++i) v = (v << 8) | static_cast<uint8_t>(rec[p.offset + i]);
      }
      word[p.word] |= v << p.shift;
    }
    *hi = word[0];
    *lo = word[1];
  }

  // Writes the key's bytes, and maybe some bytes past them (out has 16 spare); false
  // when the evaluator must decide.
  bool Apply(std::string_view rec, char* out) const {
    for (const Slice& s : slices) {
      const char* p = rec.data() + s.offset;
      if (s.date && !PlainDate(p)) return false;
      if (s.wide) {
        std::memcpy(out, p, 16);
      } else {
        std::memcpy(out, p, s.width);
      }
      out += s.width;
    }
    return true;
  }

  // Eight blanks, or a real date of a year from 1000 written as DTOS writes it: DTOS
  // gives the same bytes back.
  static bool PlainDate(const char* p) {
    if (std::memcmp(p, "        ", 8) == 0) return true;
    for (int i = 0; i < 8; ++i) {
      if (p[i] < '0' || p[i] > '9') return false;
    }
    const int year = (p[0] - '0') * 1000 + (p[1] - '0') * 100 + (p[2] - '0') * 10 + (p[3] - '0');
    const int month = (p[4] - '0') * 10 + (p[5] - '0');
    const int day = (p[6] - '0') * 10 + (p[7] - '0');
    if (year < 1000 || month < 1 || month > 12 || day < 1) return false;
    static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    return day <= kDays[month - 1] + (month == 2 && leap ? 1 : 0);
  }
};

bool FieldNameChar(char c, bool first) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (!first && c >= '0' && c <= '9');
}

// Reads `FIELD`, `DTOS(FIELD)` terms joined by "+"; anything else leaves the plan unusable.
KeyPlan PlanKey(const std::string& text, const std::vector<FieldDef>& fields, uint32_t record_length) {
  KeyPlan plan;
  size_t i = 0;
  auto blanks = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  };
  auto name = [&]() -> std::string {
    blanks();
    const size_t from = i;
    while (i < text.size() && FieldNameChar(text[i], i == from)) ++i;
    return port::UpperAscii(text.substr(from, i - from));
  };
  auto field = [&](const std::string& n) -> const FieldDef* {
    if (n.empty()) return nullptr;
    for (const FieldDef& f : fields) {
      if (port::UpperAscii(f.name) == n.substr(0, 10)) return &f;
    }
    return nullptr;
  };
  expr::FunctionEntry dtos;
  const bool builtin_dtos = expr::LookupFunction("DTOS", &dtos) && dtos.builtin != nullptr && !dtos.user;
  for (;;) {
    std::string n = name();
    blanks();
    bool date = false;
    if (i < text.size() && text[i] == '(') {
      if (n != "DTOS" || !builtin_dtos) return {};
      ++i;
      n = name();
      blanks();
      if (i >= text.size() || text[i] != ')') return {};
      ++i;
      blanks();
      date = true;
    }
    const FieldDef* f = field(n);
    if (f == nullptr || f->type != (date ? 'D' : 'C') || f->offset + f->width > record_length) return {};
    plan.slices.push_back({f->offset, f->width, date, f->width < 16 && f->offset + 16 <= record_length});
    if (i == text.size()) break;
    if (text[i] != '+') return {};
    ++i;
  }
  plan.usable = true;
  return plan;
}

// An entry being sorted: the first 16 key bytes as two big-endian integers (the whole
// key for most tags), and its record. Longer keys keep their bytes beside.
struct __attribute__((packed, aligned(4))) Item {
  uint64_t hi, lo;
  uint32_t recno;
};

uint64_t LoadBigEndian(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return __builtin_bswap64(v);
}

void StoreBigEndian(uint64_t v, char* p) {
  v = __builtin_bswap64(v);
  std::memcpy(p, &v, 8);
}

// Key order, then record order (which is the order equal keys keep). The tails are the
// key bytes past the 16th, when there are any.
bool Less(const Item& a, const char* a_tail, const Item& b, const char* b_tail, size_t tail) {
  if (a.hi != b.hi) return a.hi < b.hi;
  if (a.lo != b.lo) return a.lo < b.lo;
  if (tail > 0) {
    const int c = std::memcmp(a_tail, b_tail, tail);
    if (c != 0) return c < 0;
  }
  return a.recno < b.recno;
}

// Without the tails: whether a is not before b, the halves and the record compared at
// once rather than one after the other.
bool NotBefore(const Item& a, const Item& b) {
  const bool hi_gt = a.hi > b.hi, hi_eq = a.hi == b.hi;
  const bool lo_gt = a.lo > b.lo, lo_eq = a.lo == b.lo;
  return hi_gt | (hi_eq & (lo_gt | (lo_eq & (a.recno >= b.recno))));
}

// Below this many records the table is read on one thread.
constexpr uint32_t kThreadedFrom = 4096;
// Entries per key range, about: a range sorts inside the processor's caches.
constexpr uint32_t kRangeSize = 16384;
constexpr uint32_t kMaxRanges = 256;
// Sampled records per range boundary: ranges then come within a few tenths of their
// expected size.
constexpr uint32_t kSamplesPerRange = 32;
// Sampled records whose copied keys are compared with the evaluator's, at the most.
constexpr size_t kVerified = 256;

// Collects, sorts and hands over the entries of every tag.
class KeyBuilder {
 public:
  KeyBuilder(DbfTable* table, std::vector<BuildTag>& tags, const ProgressFn& progress)
      : table_(table), tags_(tags), progress_(progress) {}
  KeyBuilder(const KeyBuilder&) = delete;
  KeyBuilder& operator=(const KeyBuilder&) = delete;
  ~KeyBuilder() {
    {
      std::lock_guard<std::mutex> lock(mu_);
      stop_ = true;
    }
    cv_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

  // Reads the table and computes every key; on success the ranges are being sorted on
  // the other threads when it returns. Progress is told on this thread only (it may
  // be a window's).
  Status Collect() {
    XB_RETURN_IF_ERROR(table_->RefreshCount());
    count_ = table_->record_count();
    rec_len_ = table_->record_length();
    header_ = table_->header().header_length;
    if (rec_len_ == 0) count_ = 0;
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    workers_ = count_ >= kThreadedFrom && !tags_.empty() ? std::min(cores, 4u) : 1u;
    ranges_ = std::clamp<uint32_t>(count_ / kRangeSize, 1, kMaxRanges);
    per_tag_.resize(tags_.size());
    for (size_t t = 0; t < tags_.size(); ++t) {
      TagWork& w = per_tag_[t];
      w.plan = PlanKey(tags_[t].expression, table_->fields(), rec_len_);
      // A length kept from an older file may cut the key: the evaluator's rule decides.
      size_t width = 0;
      for (const KeyPlan::Slice& sl : w.plan.slices) width += sl.width;
      if (width != tags_[t].key_length) w.plan.usable = false;
      w.plan.CutPieces(rec_len_);
      w.tail = tags_[t].key_length > 16 ? tags_[t].key_length - 16u : 0u;
      const size_t len = tags_[t].key_length;
      if (len < 8) w.mask_hi = ~(~uint64_t{0} >> (8 * len));
      if (len <= 8) w.mask_lo = 0;
      if (len > 8 && len < 16) w.mask_lo = ~(~uint64_t{0} >> (8 * (len - 8)));
      if (w.tail > 0) w.long_keys.resize(size_t{count_} * tags_[t].key_length);
    }
    sampled_.assign(workers_, 0);
    XB_RETURN_IF_ERROR(ChooseRanges());
    // The dates the copied keys take, each looked at once a record.
    for (size_t t = 0; t < tags_.size(); ++t) {
      TagWork& w = per_tag_[t];
      w.copied = w.plan.usable && tags_[t].kind == KeyKind::kChar && w.tail == 0 && tags_[t].for_expr == nullptr;
      if (!w.copied) continue;
      for (uint32_t d : w.plan.dates) {
        if (std::find(dates_.begin(), dates_.end(), d) == dates_.end()) dates_.push_back(d);
      }
    }
    first_task_.assign(tags_.size() + 1, 0);
    for (size_t t = 0; t < tags_.size(); ++t) {
      first_task_[t + 1] = first_task_[t] + static_cast<uint32_t>(per_tag_[t].splitters.size() + 1);
    }
    const uint32_t tasks = first_task_.back();
    done_ = std::make_unique<std::atomic<bool>[]>(tasks);
    for (uint32_t k = 0; k < tasks; ++k) done_[k] = false;
    lanes_ = std::make_unique<Lane[]>(workers_);
    XB_RETURN_IF_ERROR(LayOutRanges());
    // A share whose thread the system would not start is read on this one.
    unsigned started = 1;
    try {
      for (; started < workers_; ++started) {
        const unsigned w = started;
        threads_.emplace_back([this, w] { WorkerMain(w); });
      }
    } catch (const std::system_error&) {
    }
    lanes_[0].status = CollectLane(0);
    for (unsigned w = started; w < workers_; ++w) lanes_[w].status = CollectLane(w);
    {
      std::unique_lock<std::mutex> lock(mu_);
      cv_.wait(lock, [&] { return collected_ + 1 == started; });
    }
    for (unsigned w = 0; w < workers_; ++w) XB_RETURN_IF_ERROR(lanes_[w].status);
    {
      std::lock_guard<std::mutex> lock(mu_);
      sorting_ = true;
    }
    cv_.notify_all();
    if (progress_) progress_(count_, count_);
    return Status::Ok();
  }

  // Gives tag t's entries in key order, sorting on this thread too while the range it
  // needs is not sorted yet. `give` is called with each entry and the key's bytes past
  // the 16th (null for keys no longer).
  template <class Give>
  Status ForEachSorted(size_t t, Give&& give) {
    const TagWork& w = per_tag_[t];
    const size_t len = tags_[t].key_length;
    for (uint32_t k = first_task_[t]; k < first_task_[t + 1]; ++k) {
      Await(k);
      const Range& r = ranges_of_[k];
      for (const Item* it = r.sorted; it != r.sorted + r.count; ++it) {
        const char* tail = w.tail > 0 ? w.long_keys.data() + size_t{it->recno - 1} * len + 16 : nullptr;
        XB_RETURN_IF_ERROR(give(*it, tail));
      }
    }
    return Status::Ok();
  }

 private:
  struct TagWork {
    KeyPlan plan;
    size_t tail = 0;
    std::string long_keys;        // key_length bytes per record, when keys are longer than 16
    std::vector<Item> splitters;  // the first entry of each range after the first
    std::string splitter_tails;
    port::BigBlock store;         // the ranges' room, one after the other
    std::vector<uint32_t> hits;   // sampled entries per range and thread
    bool copied = false;          // every entry is the record's bytes, as two integers
    // Which of the first 16 bytes are the key's.
    uint64_t mask_hi = ~uint64_t{0}, mask_lo = ~uint64_t{0};
  };
  // A range's entries: each thread fills its own room, the rest of its share (when the
  // sample misjudged the range) going to its spill; sorting gathers them at `base`.
  struct Range {
    Item* base = nullptr;
    uint32_t room = 0;
    const Item* sorted = nullptr;
    uint32_t count = 0;
    std::vector<Item> overflow;
  };
  struct Share {
    uint32_t offset = 0, room = 0, size = 0;
  };
  // What one thread keeps while it reads its share of the table.
  struct Lane {
    Value value;
    std::string bytes;
    std::atomic<uint32_t> done{0};
    Status status;
    std::vector<Share> shares;            // per range
    std::vector<std::vector<Item>> spill;  // per range
  };

  // The entry of a record in tag t, and for keys longer than 16 bytes the key's bytes
  // in `out`; false when the FOR condition leaves the record out.
  bool EntryOf(size_t t, std::string_view rec, uint32_t recno, Lane& lane, char* out, Item* entry) const {
    const BuildTag& b = tags_[t];
    if (b.for_expr != nullptr) {
      b.for_expr->EvaluateInto(rec, &lane.value);
      if (lane.value.type != Type::kLogical || !lane.value.log) return false;
    }
    const TagWork& w = per_tag_[t];
    if (w.plan.usable && b.kind == KeyKind::kChar) {
      uint64_t hi = 0, lo = 0;
      if (w.tail == 0 && w.plan.Words(rec.data(), &hi, &lo)) {
        *entry = {hi, lo, recno};
        return true;
      }
      if (w.tail > 0 && w.plan.Apply(rec, out)) {
        *entry = ItemOf(out, w, recno);
        return true;
      }
    }
    Evaluated(t, rec, lane, out);
    *entry = ItemOf(out, w, recno);
    return true;
  }

  void Evaluated(size_t t, std::string_view rec, Lane& lane, char* out) const {
    const BuildTag& b = tags_[t];
    b.key_expr->EvaluateInto(rec, &lane.value);
    lane.bytes.clear();
    AppendKeyBytes(lane.value, b.kind, b.key_length, &lane.bytes);
    std::memcpy(out, lane.bytes.data(), b.key_length);
  }

  // The bytes past the key's length count as zeros.
  static Item ItemOf(const char* key, const TagWork& w, uint32_t recno) {
    return {LoadBigEndian(key) & w.mask_hi, LoadBigEndian(key + 8) & w.mask_lo, recno};
  }

  // Range boundaries from the keys of records spread evenly over the table. Some of
  // them, and a blank record, also try the copied keys against the evaluator: a tag
  // whose keys differ anywhere is evaluated throughout.
  Status ChooseRanges() {
    const uint32_t samples = ranges_ > 1 ? std::min(count_, ranges_ * kSamplesPerRange) : 0;
    auto sampled = [&](uint32_t i) {
      return 1 + static_cast<uint32_t>((uint64_t{i} * count_ + count_ / 2) / samples);
    };
    std::vector<std::string> recs;
    std::string rec(rec_len_, ' ');
    for (uint32_t i = 0; i < samples; ++i) {
      const uint32_t recno = sampled(i);
      // Read, not seen through the table's view: the view would bring the whole table
      // into this process's memory for a few records of each part of it.
      XB_RETURN_IF_ERROR(table_->file()->Read(RecordAt(recno), rec_len_, rec.data()));
      recs.push_back(rec);
    }
    const std::string blank = table_->BlankRecord();
    Lane lane;
    char a[16 + cdx::kMaxKeyLength] = {}, b[16 + cdx::kMaxKeyLength] = {};
    const size_t every = std::max<size_t>(1, recs.size() / kVerified);
    for (size_t t = 0; t < tags_.size(); ++t) {
      TagWork& w = per_tag_[t];
      auto verify = [&](const std::string& r) {
        Item planned;
        if (!w.plan.usable || !EntryOf(t, r, 0, lane, a, &planned)) return;
        Evaluated(t, r, lane, b);
        const Item evaluated = ItemOf(b, w, 0);
        if (planned.hi != evaluated.hi || planned.lo != evaluated.lo ||
            (w.tail > 0 && std::memcmp(a + 16, b + 16, w.tail) != 0)) {
          w.plan.usable = false;
        }
      };
      verify(blank);
      for (size_t i = 0; i < recs.size(); i += every) verify(recs[i]);
      std::vector<Item> items;
      std::string tails;
      for (uint32_t i = 0; i < recs.size(); ++i) {
        Item entry;
        if (!EntryOf(t, recs[i], sampled(i), lane, a, &entry)) continue;
        items.push_back(entry);
        tails.append(a + 16, w.tail);
      }
      std::vector<uint32_t> order(items.size());
      for (uint32_t i = 0; i < order.size(); ++i) order[i] = i;
      std::sort(order.begin(), order.end(), [&](uint32_t x, uint32_t y) {
        return Less(items[x], tails.data() + x * w.tail, items[y], tails.data() + y * w.tail, w.tail);
      });
      const uint32_t ranges = std::min<uint32_t>(ranges_, static_cast<uint32_t>(items.size()) + 1);
      for (uint32_t j = 1; j < ranges; ++j) {
        const uint32_t at = order[static_cast<size_t>(j) * items.size() / ranges];
        w.splitters.push_back(items[at]);
        w.splitter_tails.append(tails, size_t{at} * w.tail, w.tail);
      }
      // Where each thread's entries will go: a table in record order (a diary is
      // mostly in date order) sends each thread's share to some ranges only.
      w.hits.assign(size_t{ranges} * workers_, 0);
      for (size_t i = 0; i < items.size(); ++i) {
        const unsigned owner = WorkerOf(items[i].recno);
        ++w.hits[size_t{RangeOf(w, items[i], tails.data() + i * w.tail)} * workers_ + owner];
      }
    }
    for (uint32_t i = 0; i < samples; ++i) ++sampled_[WorkerOf(sampled(i))];
    return Status::Ok();
  }

  unsigned WorkerOf(uint32_t recno) const {
    unsigned w = 0;
    while (w + 1 < workers_ && recno >= FirstOf(w + 1)) ++w;
    return w;
  }

  // Which range of tag t an entry falls in.
  uint32_t RangeOf(const TagWork& w, const Item& it, const char* tail) const {
    if (w.tail == 0) {
      const Item* s = w.splitters.data();
      size_t n = w.splitters.size(), at = 0;
      while (n > 0) {
        const size_t half = n / 2;
        const bool after = NotBefore(it, s[at + half]);
        at = after ? at + half + 1 : at;
        n = after ? n - half - 1 : half;
      }
      return static_cast<uint32_t>(at);
    }
    uint32_t lo = 0, hi = static_cast<uint32_t>(w.splitters.size());
    while (lo < hi) {
      const uint32_t mid = (lo + hi) / 2;
      if (Less(it, tail, w.splitters[mid], w.splitter_tails.data() + size_t{mid} * w.tail, w.tail)) {
        hi = mid;
      } else {
        lo = mid + 1;
      }
    }
    return lo;
  }

  uint64_t RecordAt(uint32_t recno) const { return header_ + uint64_t{recno - 1} * rec_len_; }

  // The first record of thread w's share (one past the last share for w = workers_).
  uint32_t FirstOf(unsigned w) const { return 1 + static_cast<uint32_t>(uint64_t{count_} * w / workers_); }

  // Room for each range, each thread's share of it a little more than the sample
  // promises, so that the shares rarely spill.
  Status LayOutRanges() {
    ranges_of_.resize(first_task_.back());
    for (unsigned w = 0; w < workers_; ++w) {
      lanes_[w].shares.resize(first_task_.back());
      lanes_[w].spill.resize(first_task_.back());
    }
    for (size_t t = 0; t < tags_.size(); ++t) {
      const uint32_t ranges = first_task_[t + 1] - first_task_[t];
      size_t total = 0;
      for (uint32_t k = first_task_[t]; k < first_task_[t + 1]; ++k) {
        uint32_t room = 0;
        for (unsigned w = 0; w < workers_; ++w) {
          const uint64_t share = FirstOf(w + 1) - FirstOf(w);
          const std::vector<uint32_t>& hits = per_tag_[t].hits;
          const uint32_t expect =
              sampled_[w] == 0 || hits.empty()
                  ? static_cast<uint32_t>(share / ranges)
                  : static_cast<uint32_t>(share * hits[size_t{k - first_task_[t]} * workers_ + w] / sampled_[w]);
          Share& sh = lanes_[w].shares[k];
          sh.offset = room;
          sh.room = expect + expect / 4 + 64;
          room += sh.room;
        }
        ranges_of_[k].room = room;
        total += room;
      }
      per_tag_[t].store = port::BigBlock(total * sizeof(Item));
      Item* at = static_cast<Item*>(per_tag_[t].store.data());
      if (at == nullptr && total > 0) {
        return Status::IoError("not enough memory to sort the keys of tag " + tags_[t].name);
      }
      for (uint32_t k = first_task_[t]; k < first_task_[t + 1]; ++k) {
        ranges_of_[k].base = at;
        at += ranges_of_[k].room;
      }
    }
    return Status::Ok();
  }

  // Thread w's share of the records: their keys, each in its range.
  Status CollectLane(unsigned w) {
    Lane& lane = lanes_[w];
    const uint32_t first = FirstOf(w), last = FirstOf(w + 1) - 1;
    if (first > last) return Status::Ok();
    const uint32_t chunk = std::max<uint32_t>(1, (1u << 20) / rec_len_);
    std::string buf;
    char key[16 + cdx::kMaxKeyLength] = {};
    for (uint32_t from = first; from <= last;) {
      const uint32_t n = std::min(chunk, last - from + 1);
      buf.resize(size_t{n} * rec_len_);
      XB_RETURN_IF_ERROR(table_->file()->Read(RecordAt(from), buf.size(), buf.data()));
      for (uint32_t i = 0; i < n; ++i) {
        const std::string_view rec(buf.data() + size_t{i} * rec_len_, rec_len_);
        const uint32_t recno = from + i;
        bool plain = true;
        for (uint32_t d : dates_) plain = plain && KeyPlan::PlainDate(rec.data() + d);
        for (size_t t = 0; t < tags_.size(); ++t) {
          TagWork& tw = per_tag_[t];
          Item it;
          if (tw.copied && plain) {
            uint64_t hi, lo;
            tw.plan.PutWords(rec.data(), &hi, &lo);
            it = {hi, lo, recno};
          } else if (!EntryOf(t, rec, recno, lane, key, &it)) {
            continue;
          }
          if (tw.tail > 0) {
            const size_t len = tags_[t].key_length;
            std::memcpy(tw.long_keys.data() + size_t{recno - 1} * len, key, len);
          }
          const uint32_t k = first_task_[t] + RangeOf(tw, it, key + 16);
          Share& sh = lane.shares[k];
          if (sh.size < sh.room) {
            ranges_of_[k].base[sh.offset + sh.size++] = it;
          } else {
            lane.spill[k].push_back(it);
          }
        }
      }
      from += n;
      lane.done.store(from - first, std::memory_order_relaxed);
      if (w == 0 && progress_) {
        uint64_t done = 0;
        for (unsigned l = 0; l < workers_; ++l) done += lanes_[l].done.load(std::memory_order_relaxed);
        progress_(std::min<uint64_t>(done, count_), count_);
      }
    }
    return Status::Ok();
  }

  void WorkerMain(unsigned w) {
    lanes_[w].status = CollectLane(w);
    {
      std::unique_lock<std::mutex> lock(mu_);
      ++collected_;
      cv_.notify_all();
      cv_.wait(lock, [&] { return sorting_ || stop_; });
    }
    while (RunTask()) {
    }
  }

  // Sorts the next range nobody has taken; false when none is left.
  bool RunTask() {
    if (stop_) return false;
    const uint32_t k = next_task_++;
    if (k >= first_task_.back()) return false;
    const size_t t = std::upper_bound(first_task_.begin(), first_task_.end(), k) - first_task_.begin() - 1;
    Range& r = ranges_of_[k];
    uint32_t n = 0, spilt = 0;
    for (unsigned w = 0; w < workers_; ++w) {
      const Share& sh = lanes_[w].shares[k];
      if (sh.offset != n) std::memmove(r.base + n, r.base + sh.offset, size_t{sh.size} * sizeof(Item));
      n += sh.size;
      spilt += static_cast<uint32_t>(lanes_[w].spill[k].size());
    }
    Item* all = r.base;
    if (spilt > 0) {
      const bool fits = n + spilt <= r.room;
      if (!fits) {
        r.overflow.reserve(n + spilt);
        r.overflow.assign(r.base, r.base + n);
      }
      for (unsigned w = 0; w < workers_; ++w) {
        std::vector<Item>& sp = lanes_[w].spill[k];
        if (fits) {
          std::copy(sp.begin(), sp.end(), r.base + n);
        } else {
          r.overflow.insert(r.overflow.end(), sp.begin(), sp.end());
        }
        n += static_cast<uint32_t>(sp.size());
        std::vector<Item>().swap(sp);
      }
      if (!fits) all = r.overflow.data();
    }
    r.sorted = all;
    r.count = n;
    const TagWork& tw = per_tag_[t];
    if (tw.tail == 0) {
      std::sort(all, all + n, [](const Item& a, const Item& b) {
        if (a.hi != b.hi) return a.hi < b.hi;
        if (a.lo != b.lo) return a.lo < b.lo;
        return a.recno < b.recno;
      });
    } else {
      const char* keys = tw.long_keys.data() + 16;
      const size_t len = tags_[t].key_length;
      std::sort(all, all + n, [&](const Item& a, const Item& b) {
        return Less(a, keys + size_t{a.recno - 1} * len, b, keys + size_t{b.recno - 1} * len, tw.tail);
      });
    }
    {
      std::lock_guard<std::mutex> lock(mu_);
      done_[k] = true;
    }
    cv_.notify_all();
    return true;
  }

  void Await(uint32_t k) {
    while (!done_[k]) {
      if (!RunTask()) {
        std::unique_lock<std::mutex> lock(mu_);
        cv_.wait(lock, [&] { return done_[k].load(); });
      }
    }
  }

  DbfTable* table_;
  std::vector<BuildTag>& tags_;
  const ProgressFn& progress_;
  uint32_t count_ = 0, rec_len_ = 0;
  uint64_t header_ = 0;
  unsigned workers_ = 1;
  std::vector<uint32_t> sampled_;  // sampled records per thread
  std::vector<uint32_t> dates_;    // where the copied keys' dates are in a record
  uint32_t ranges_ = 1;
  std::vector<TagWork> per_tag_;
  std::vector<uint32_t> first_task_;  // tag t's ranges are tasks first_task_[t] ...
  std::vector<Range> ranges_of_;  // per task
  std::unique_ptr<Lane[]> lanes_;
  std::vector<std::thread> threads_;
  std::unique_ptr<std::atomic<bool>[]> done_;
  std::atomic<uint32_t> next_task_{0};
  std::atomic<bool> stop_{false};
  std::mutex mu_;
  std::condition_variable cv_;
  unsigned collected_ = 0;
  bool sorting_ = false;
};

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

// Writes one tree from its entries given in key order: leaves filled to
// kBuildLeafSpace, then the interior levels, entries spread evenly over as few nodes
// as hold them.
class TreeWriter {
 public:
  TreeWriter(uint16_t key_length, uint8_t pad, PageSink* sink)
      : key_length_(key_length), stride_(std::max<uint16_t>(key_length, 16)), pad_(pad), sink_(sink),
        packer_(key_length, pad, cdx::kBuildLeafSpace), ring_(size_t{kRing} * stride_, '\0') {}

  // Where the next key goes (room for 16 bytes at least). The packer reads the keys of
  // the page it fills until the page is done: each key stays in the ring longer than a
  // page can hold entries.
  char* Slot() { return ring_.data() + size_t{count_ % kRing} * stride_; }
  // The entry whose key is in Slot().
  Status AddSlot(uint32_t recno) {
    const std::string_view kept(Slot(), key_length_);
    if (!packer_.Add(kept, recno)) {
      XB_RETURN_IF_ERROR(EmitLeaf(false));
      level_.push_back({std::string(last_key_), last_recno_, leaf_});
      packer_.Add(kept, recno);
    }
    last_key_ = kept;
    last_recno_ = recno;
    ++count_;
    return Status::Ok();
  }
  // The key just before, when there is one (in the slot before).
  std::string_view Previous() const {
    return count_ == 0 ? std::string_view() : last_key_;
  }
  Status Add(std::string_view key, uint32_t recno) {
    std::memcpy(Slot(), key.data(), key_length_);
    return AddSlot(recno);
  }

  Status Finish(uint32_t* root) {
    XB_RETURN_IF_ERROR(EmitLeaf(true));
    if (count_ > 0) level_.push_back({std::string(last_key_), last_recno_, leaf_});
    *root = leaf_;
    const size_t cap = cdx::InteriorCapacity(key_length_);
    uint8_t page[cdx::kPageSize];
    while (level_.size() > 1) {
      const size_t m = level_.size();
      const size_t nodes = (m + cap - 1) / cap;
      std::vector<LevelEntry> up;
      const uint32_t first = sink_->next();
      for (size_t j = 0; j < nodes; ++j) {
        const size_t from = j * m / nodes, to = (j + 1) * m / nodes;
        Node in;
        in.key_length = key_length_;
        in.offset = first + static_cast<uint32_t>(j) * cdx::kPageSize;
        in.attr = nodes == 1 ? cdx::kAttrRoot : 0;
        in.left = j == 0 ? cdx::kNoPage : in.offset - cdx::kPageSize;
        in.right = j + 1 == nodes ? cdx::kNoPage : in.offset + cdx::kPageSize;
        for (size_t e = from; e < to; ++e) {
          in.InsertEntry(in.count(), level_[e].key, level_[e].recno, level_[e].page);
        }
        cdx::EncodeNode(in, pad_, page);
        XB_RETURN_IF_ERROR(sink_->Add(page));
        up.push_back({level_[to - 1].key, level_[to - 1].recno, in.offset});
        *root = in.offset;
      }
      level_.swap(up);
    }
    return Status::Ok();
  }

 private:
  // More than a leaf's entries at the most (each takes at least a byte of the page).
  static constexpr uint32_t kRing = 2 * cdx::kPageSize;
  // Each node of a level: its last entry and its page.
  struct LevelEntry {
    std::string key;
    uint32_t recno;
    uint32_t page;
  };

  Status EmitLeaf(bool last) {
    uint8_t page[cdx::kPageSize];
    leaf_ = sink_->next();
    const bool root = last && prev_leaf_ == cdx::kNoPage;
    packer_.Finish(cdx::kAttrLeaf | (root ? cdx::kAttrRoot : 0), prev_leaf_,
                   last ? cdx::kNoPage : leaf_ + cdx::kPageSize, page);
    XB_RETURN_IF_ERROR(sink_->Add(page));
    prev_leaf_ = leaf_;
    return Status::Ok();
  }

  uint16_t key_length_;
  uint16_t stride_;
  uint8_t pad_;
  PageSink* sink_;
  cdx::LeafPacker packer_;
  std::string ring_;
  uint64_t count_ = 0;
  std::string_view last_key_;
  uint32_t last_recno_ = 0;
  uint32_t prev_leaf_ = cdx::kNoPage;
  uint32_t leaf_ = cdx::kNoPage;
  std::vector<LevelEntry> level_;
};

// Writes a whole index file; returns its size.
Status WriteIndexFile(port::File* file, std::vector<BuildTag>& tags, KeyBuilder& keys,
                      uint32_t counter, uint64_t* size) {
  PageSink sink(file, cdx::kHeaderSize + cdx::kPageSize);
  std::vector<uint32_t> header_offsets;
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> headers;
  for (size_t t = 0; t < tags.size(); ++t) {
    BuildTag& b = tags[t];
    const uint32_t at = sink.next();
    XB_RETURN_IF_ERROR(sink.Skip(cdx::kHeaderSize));
    uint32_t root = 0;
    TreeWriter tree(b.key_length, b.pad(), &sink);
    // UNIQUE keeps the first record of every key.
    const bool unique = (b.options & cdx::kOptUnique) != 0;
    const size_t tail = b.key_length > 16 ? b.key_length - 16u : 0u;
    XB_RETURN_IF_ERROR(keys.ForEachSorted(t, [&](const Item& e, const char* rest) -> Status {
      char* key = tree.Slot();
      StoreBigEndian(e.hi, key);
      StoreBigEndian(e.lo, key + 8);
      if (tail > 0) std::memcpy(key + 16, rest, tail);
      if (unique && tree.Previous() == std::string_view(key, b.key_length)) return Status::Ok();
      return tree.AddSlot(e.recno);
    }));
    XB_RETURN_IF_ERROR(tree.Finish(&root));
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
  auto name = [&](uint32_t i) {
    return std::string_view(names).substr(size_t{i} * kNameLength, kNameLength);
  };
  cdx::LeafSizer sizer(kNameLength, cdx::kPadChar);
  bool one_leaf = true;
  for (uint32_t i : order) {
    if (sizer.BytesWith(name(i), header_offsets[i]) > cdx::kLeafSpace) one_leaf = false;
    sizer.Add(name(i), header_offsets[i]);
  }
  uint32_t dir_root = cdx::kHeaderSize;
  uint32_t free_head = 0;
  uint8_t page[cdx::kPageSize];
  if (one_leaf) {
    Node leaf;
    leaf.offset = cdx::kHeaderSize;
    leaf.attr = cdx::kAttrRoot | cdx::kAttrLeaf;
    leaf.key_length = kNameLength;
    for (uint32_t i : order) leaf.InsertEntry(leaf.count(), name(i), header_offsets[i]);
    cdx::EncodeNode(leaf, cdx::kPadChar, page);
  } else {
    TreeWriter tree(kNameLength, cdx::kPadChar, &sink);
    for (uint32_t i : order) XB_RETURN_IF_ERROR(tree.Add(name(i), header_offsets[i]));
    XB_RETURN_IF_ERROR(tree.Finish(&dir_root));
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
  KeyBuilder keys(table, tags, progress);
  XB_RETURN_IF_ERROR(keys.Collect());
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
  XB_RETURN_IF_ERROR(WriteIndexFile(file.get(), tags, keys, counter, &size));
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
  KeyBuilder keys(table, tags, progress);
  XB_RETURN_IF_ERROR(keys.Collect());
  // Counter moves on (and stays even) so that anything cached on the old pages goes.
  const uint32_t counter = (f.counter_ | 1u) + 1u;
  // Cutting the file needs it unmapped (Windows refuses otherwise); the next read maps
  // it again.
  f.DropView();
  uint64_t size = 0;
  XB_RETURN_IF_ERROR(WriteIndexFile(f.file_.get(), tags, keys, counter, &size));
  XB_RETURN_IF_ERROR(f.file_->Truncate(size));
  f.DropCache();
  return f.LoadStructure();
}

}  // namespace xb
