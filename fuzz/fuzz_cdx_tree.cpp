// A damaged index file: a sound index of a small diary with bytes changed (or any
// bytes at all), opened as a seat would (shared or alone, to read or to write), mended
// when it says a writer died in the middle of an update, one record's keys moved, every
// tag walked both ways and searched, and checked. Nothing may crash or loop; damage is
// reported as an error.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/cdx_file.h"
#include "engine/dbf_table.h"
#include "engine/tools.h"
#include "port/file.h"

namespace {

constexpr int kRecords = 12;

// The fixture must be made; a failure there is no finding but a broken target.
void Must(const xb::Status& s) {
  if (s.ok()) return;
  std::fprintf(stderr, "fuzz_cdx_tree: %s\n", s.ToString().c_str());
  abort();
}

struct Folder {
  std::string dir, table, index, sound;
  std::unique_ptr<xb::DbfTable> dbf;
  std::string base;  // the sound index's bytes

  Folder() {
    // A view made and dropped for every input costs more than the rest; reads take
    // the same checks.
    xb::port::File::DisableMappingForTesting(true);
    char tmpl[] = "/dev/shm/jornel-fuzz-XXXXXX";
    char tmpl2[] = "/tmp/jornel-fuzz-XXXXXX";
    const char* d = mkdtemp(tmpl);
    if (d == nullptr) d = mkdtemp(tmpl2);
    if (d == nullptr) abort();
    dir = d;
    table = dir + "/Jornel.dat";
    index = dir + "/Jornel.ind";
    sound = dir + "/Sound.ind";
    // Few records, so that a walk is short, but long keys on the notes, so that every
    // tag still has interior pages above its leaves.
    std::vector<xb::FieldDef> f = {{"FECHA", 'D', 8, 0}, {"HORA", 'C', 4, 0},
                                   {"EVENTO", 'C', 2, 0}, {"CONTROLA", 'C', 2, 0},
                                   {"NOTAS", 'C', 120, 0}};
    xb::LayoutFields(&f);
    Must(xb::DbfTable::Create(table, f));
    Must(xb::DbfTable::Open(table, xb::OpenMode::kShared, false, &dbf));
    for (int i = 0; i < kRecords; ++i) {
      std::string rec = dbf->BlankRecord();
      char b[160];
      std::snprintf(b, sizeof b, "2026%02d%02d%04d%c%d%02d", 1 + i % 12, 1 + i % 28, 800 + i,
                    'A' + i % 26, i % 10, i % 7);
      rec.replace(1, std::strlen(b), b);
      // Notes that share no prefix and fill the field: few of their keys fit a page.
      for (size_t at = 19; at < rec.size(); ++at) {
        rec[at] = static_cast<char>('a' + (i * 7 + at * 13 + at * at * i) % 26);
      }
      uint32_t recno = 0;
      Must(dbf->Append(rec, &recno));
    }
    Must(xb::CdxFile::Create(sound, dbf.get(),
                             {{"Fecha", "Dtos(Fecha)+Hora+Evento"},
                              {"Controlador", "Controla+Dtos(Fecha)+Hora"},
                              {"Evento", "Evento+Dtos(Fecha)+Hora"},
                              {"Notas", "Notas+Hora"}}));
    std::ifstream in(sound, std::ios::binary);
    base.assign(std::istreambuf_iterator<char>(in), {});
  }
  ~Folder() {
    dbf.reset();
    std::remove(table.c_str());
    std::remove(index.c_str());
    std::remove(sound.c_str());
    rmdir(dir.c_str());
  }
};

Folder& F() {
  static Folder f;
  return f;
}

// Input: a first byte below 16 means "the sound index with these changes": then
// triples of (offset high, offset low, byte), offsets taken modulo the file's length;
// anything else means the input itself is the file, opened shared to read.
std::string MakeFile(const uint8_t* data, size_t size) {
  if (size > 0 && data[0] < 16) {
    std::string bytes = F().base;
    for (size_t i = 1; i + 2 < size; i += 3) {
      const size_t at = (static_cast<size_t>(data[i]) << 8 | data[i + 1]) % bytes.size();
      bytes[at] = static_cast<char>(data[i + 2]);
    }
    return bytes;
  }
  return std::string(reinterpret_cast<const char*>(data), size);
}

// How the changed sound index is opened: the first byte's low bits choose shared or
// alone, and to read or to write; its next two the record whose keys a write moves.
struct Way {
  xb::OpenMode mode = xb::OpenMode::kShared;
  bool write = false;
  uint32_t recno = 0;
};

Way WayOf(const uint8_t* data, size_t size) {
  Way w;
  if (size == 0 || data[0] >= 16) return w;
  if (data[0] & 1) w.mode = xb::OpenMode::kExclusive;
  w.write = (data[0] & 2) != 0;
  w.recno = 1 + (data[0] >> 2) * (kRecords / 4);
  return w;
}

// As a seat that opens the table: mends what a dead writer left, then moves one
// record's keys to a changed copy of it (the table itself stays as it is).
void Update(xb::CdxFile* cdx, xb::DbfTable* dbf, uint32_t recno) {
  cdx->AttachTable(dbf);
  if (!cdx->HealIfInterrupted().ok()) return;
  std::string old_rec;
  if (!dbf->ReadRecord(recno, &old_rec).ok()) return;
  std::string new_rec = old_rec;
  new_rec.replace(1, 8, "20270101");
  new_rec.replace(new_rec.size() - 6, 6, "cambio");
  if (!cdx->BeginUpdate().ok()) return;
  if (cdx->MarkRecord(recno).ok()) (void)cdx->UpdateRecordKeys(recno, old_rec, new_rec);
  (void)cdx->EndUpdate();
}

void Walk(xb::CdxTag* tag, bool both_ways) {
  xb::TagCursor c(tag);
  // A file of the largest input holds far fewer entries than this, however packed:
  // a walk that gets here goes round in circles, as it would in the program.
  constexpr int kEndless = 20000;
  int steps = 0;
  for (xb::Status s = c.First(); s.ok() && c.valid() && !c.eof(); s = c.Next()) {
    if (++steps == kEndless) __builtin_trap();
  }
  steps = 0;
  for (xb::Status s = c.Last(); both_ways && s.ok() && c.valid() && !c.bof(); s = c.Prev()) {
    if (++steps == kEndless) __builtin_trap();
  }
  bool found = false;
  (void)c.Seek("2026", &found);
  (void)c.Seek("A", &found);
  double pos = 0;
  (void)c.RelativePosition(&pos);
  (void)c.GoRelative(0.5);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Folder& f = F();
  const std::string bytes = MakeFile(data, size);
  {
    FILE* out = std::fopen(f.index.c_str(), "wb");
    if (out == nullptr) abort();
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
  }
  const Way way = WayOf(data, size);
  std::unique_ptr<xb::CdxFile> cdx;
  if (!xb::CdxFile::Open(f.index, way.mode, !way.write, &f.dbf->fields(), &cdx).ok()) {
    return 0;
  }
  if (way.write) Update(cdx.get(), f.dbf.get(), way.recno);
  // Backwards only one tag, chosen by the input: the same steps at half the cost.
  const int back = size > 0 ? data[size - 1] % 4 : 0;
  for (int i = 0; i < cdx->tag_count(); ++i) Walk(cdx->tag(i), i == back);
  std::vector<std::string> problems;
  (void)xb::CheckIndex(f.dbf.get(), cdx.get(), &problems);
  return 0;
}
