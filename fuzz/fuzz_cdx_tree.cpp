// A damaged index file: a sound index of a small diary with bytes changed (or any
// bytes at all), opened as a seat would, every tag walked both ways and searched, and
// checked. Nothing may crash or loop; damage is reported as an error.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/cdx_file.h"
#include "engine/dbf_table.h"
#include "engine/tools.h"
#include "port/file.h"

namespace {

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
    std::vector<xb::FieldDef> f = {{"FECHA", 'D', 8, 0}, {"HORA", 'C', 4, 0},
                                   {"EVENTO", 'C', 2, 0}, {"CONTROLA", 'C', 2, 0}};
    xb::LayoutFields(&f);
    if (!xb::DbfTable::Create(table, f).ok()) abort();
    if (!xb::DbfTable::Open(table, xb::OpenMode::kShared, false, &dbf).ok()) abort();
    for (int i = 0; i < 100; ++i) {
      std::string rec = dbf->BlankRecord();
      char b[32];
      std::snprintf(b, sizeof b, "2026%02d%02d%04d%c%d%02d", 1 + i % 12, 1 + i % 28, 800 + i,
                    'A' + i % 26, i % 10, i % 7);
      rec.replace(1, 18, b);
      uint32_t recno = 0;
      if (!dbf->Append(rec, &recno).ok()) abort();
    }
    if (!xb::CdxFile::Create(sound, dbf.get(),
                             {{"Fecha", "Dtos(Fecha)+Hora+Evento"},
                              {"Controlador", "Controla+Dtos(Fecha)+Hora"},
                              {"Evento", "Evento+Dtos(Fecha)+Hora"}})
             .ok()) {
      abort();
    }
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

// Input: a first byte 0 means "the sound index with these changes": then triples of
// (offset high, offset low, byte), offsets taken modulo the file's length; anything
// else means the input itself is the file.
std::string MakeFile(const uint8_t* data, size_t size) {
  if (size > 0 && data[0] == 0) {
    std::string bytes = F().base;
    for (size_t i = 1; i + 2 < size; i += 3) {
      const size_t at = (static_cast<size_t>(data[i]) << 8 | data[i + 1]) % bytes.size();
      bytes[at] = static_cast<char>(data[i + 2]);
    }
    return bytes;
  }
  return std::string(reinterpret_cast<const char*>(data), size);
}

void Walk(xb::CdxTag* tag) {
  xb::TagCursor c(tag);
  // A sound index of 100 records has 100 entries a tag; a damaged one may claim more,
  // but a walk that never ends is what must not happen.
  int steps = 0;
  for (xb::Status s = c.First(); s.ok() && c.valid() && !c.eof() && steps < 100000; ++steps) {
    s = c.Next();
  }
  steps = 0;
  for (xb::Status s = c.Last(); s.ok() && c.valid() && !c.bof() && steps < 100000; ++steps) {
    s = c.Prev();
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
  std::unique_ptr<xb::CdxFile> cdx;
  if (!xb::CdxFile::Open(f.index, xb::OpenMode::kShared, true, &f.dbf->fields(), &cdx).ok()) {
    return 0;
  }
  for (int i = 0; i < cdx->tag_count(); ++i) Walk(cdx->tag(i));
  std::vector<std::string> problems;
  (void)xb::CheckIndex(f.dbf.get(), cdx.get(), &problems);
  return 0;
}
