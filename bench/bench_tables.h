// Building the big tables of the benchmarks: a catalogue table with one record per
// call of a filler, and its index file from the catalogue's tags.
#pragma once

#include <functional>
#include <cstdio>
#include <memory>
#include <random>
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

// The fields of a diary entry of that day that every benchmark fills: a time from
// 08:00 to 18:59, a farm, a job, a technician, a state and a quantity, at random.
inline void PutEntry(std::mt19937& rng, int32_t day, const std::vector<xb::FieldDef>& f, std::string* rec) {
  Put(rec, f[0], xb::Dtos(day));
  char hora[8];
  std::snprintf(hora, sizeof hora, "%02u%02u", static_cast<unsigned>(8 + rng() % 11),
                static_cast<unsigned>(rng() % 60));
  Put(rec, f[1], hora);
  Put(rec, f[2], Code(rng()));
  Put(rec, f[3], Code(rng() % 12));
  Put(rec, f[4], Code(rng() % 30));
  Put(rec, f[5], std::string(1, " RCT"[rng() % 4]));
  char numero[8];
  std::snprintf(numero, sizeof numero, "%4u", static_cast<unsigned>(rng() % 2000));
  Put(rec, f[9], numero);
}

// A catalogue of codes and names: code i, and the prefix followed by it.
inline Filler Named(const char* prefix) {
  return [prefix](uint32_t i, const std::vector<xb::FieldDef>& f, std::string* rec) {
    Put(rec, f[0], Code(i));
    Put(rec, f[1], prefix + Code(i));
  };
}

}  // namespace bench
