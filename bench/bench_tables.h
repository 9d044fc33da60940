// Building the big tables of the benchmarks: a catalogue table with one record per
// call of a filler, and its index file from the catalogue's tags.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/file_dat.h"
#include "engine/cdx_file.h"
#include "engine/dbf_table.h"
#include "engine/field_codec.h"

namespace bench {

// Two-character codes: 130 of them, as letter and digit.
inline std::string Code(uint32_t n) {
  return std::string(1, static_cast<char>('A' + n % 26)) + static_cast<char>('0' + n % 10);
}

inline xb::FieldDef C(const char* name, int width) { return {name, 'C', static_cast<uint16_t>(width), 0}; }
inline xb::FieldDef D(const char* name) { return {name, 'D', 8, 0}; }

using Filler = std::function<void(uint32_t, const std::vector<xb::FieldDef>&, std::string*)>;

inline xb::Status MakeTable(const std::string& alias, std::vector<xb::FieldDef> fields, uint32_t rows,
                            const Filler& fill) {
  xb::LayoutFields(&fields);
  const TFileDat dat = FILEDAT(alias);
  XB_RETURN_IF_ERROR(xb::DbfTable::Create(dat.cFileDat, fields));
  std::unique_ptr<xb::DbfTable> t;
  XB_RETURN_IF_ERROR(xb::DbfTable::Open(dat.cFileDat, xb::OpenMode::kExclusive, false, &t));
  for (uint32_t i = 0; i < rows; ++i) {
    std::string rec = t->BlankRecord();
    fill(i, t->fields(), &rec);
    uint32_t recno = 0;
    XB_RETURN_IF_ERROR(t->Append(rec, &recno));
  }
  std::vector<xb::TagSpec> tags;
  for (const TIndiceDef& d : dat.aIndices) tags.push_back({d.cNombre, d.cExpresion});
  return xb::CdxFile::Create(dat.cFileInd, t.get(), tags);
}

inline void Put(std::string* rec, const xb::FieldDef& f, const std::string& bytes) {
  std::string padded = bytes;
  padded.resize(f.width, ' ');
  rec->replace(f.offset, f.width, padded);
}

}  // namespace bench
