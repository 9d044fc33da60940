// The big diary the engine's benchmarks work on: 1,000,000 entries, about 40 a day
// from 1990 on, with its three tags.
#pragma once

#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/cdx_file.h"
#include "engine/dbf_table.h"
#include "engine/field_codec.h"

namespace bench {

constexpr uint32_t kDiaryRows = 1000000;

inline std::vector<xb::FieldDef> DiaryFields() {
  std::vector<xb::FieldDef> f = {
      {"FECHA", 'D', 8, 0},     {"HORA", 'C', 4, 0},      {"EVENTO", 'C', 2, 0},
      {"TRABAJO", 'C', 2, 0},   {"CONTROLA", 'C', 2, 0},  {"ESTADO", 'C', 1, 0},
      {"PROTOCOLO", 'C', 1, 0}, {"ESPONJAS", 'C', 1, 0},  {"ENVIADO", 'C', 1, 0},
      {"NUMERO", 'N', 4, 0},    {"TIPOINSEM", 'C', 1, 0}, {"CONFIRMADO", 'C', 1, 0},
      {"NOTAS", 'C', 4, 0},
  };
  xb::LayoutFields(&f);
  return f;
}

inline const std::vector<xb::TagSpec>& DiaryTags() {
  static const std::vector<xb::TagSpec> tags = {{"Fecha", "Dtos(Fecha)+Hora+Evento"},
                                                {"Controlador", "Controla+Dtos(Fecha)+Hora"},
                                                {"Evento", "Evento+Dtos(Fecha)+Hora"}};
  return tags;
}

// About 40 entries a day over 70 years.
inline std::string DiaryDay(uint32_t i) {
  return xb::Dtos(xb::JdnFromYmd(1990, 1, 1) + static_cast<int32_t>(i / 40));
}

inline std::string DiaryCode(uint32_t n) {
  return std::string(1, static_cast<char>('A' + n % 26)) + char('0' + n % 10);
}

// Entry i of the diary; rng is the same generator from the first entry to the last.
inline void FillDiaryEntry(uint32_t i, std::mt19937& rng, std::string* rec) {
  rec->replace(1, 8, DiaryDay(i));
  char hora[8];
  std::snprintf(hora, sizeof hora, "%02u%02u", static_cast<unsigned>(8 + rng() % 11),
                static_cast<unsigned>(rng() % 60));
  rec->replace(9, 4, hora, 4);
  rec->replace(13, 2, DiaryCode(rng()));
  rec->replace(17, 2, DiaryCode(rng() % 30));
}

// Writes the diary's table and its index file (replacing them), appending the entries
// many at a time.
inline xb::Status MakeBigDiary(const std::string& table_path, const std::string& index_path,
                               uint32_t rows = kDiaryRows) {
  XB_RETURN_IF_ERROR(xb::DbfTable::Create(table_path, DiaryFields()));
  std::unique_ptr<xb::DbfTable> t;
  XB_RETURN_IF_ERROR(xb::DbfTable::Open(table_path, xb::OpenMode::kExclusive, false, &t));
  std::mt19937 rng(1);
  std::string rec = t->BlankRecord();
  std::string batch;
  for (uint32_t i = 0; i < rows; ++i) {
    FillDiaryEntry(i, rng, &rec);
    batch += rec;
    if (batch.size() >= (4u << 20) || i + 1 == rows) {
      uint32_t first = 0;
      XB_RETURN_IF_ERROR(t->AppendRecords(batch, &first));
      batch.clear();
    }
  }
  return xb::CdxFile::Create(index_path, t.get(), DiaryTags());
}

}  // namespace bench
