// Helpers shared by the table tests: whole-file bytes, small fixture tables, and the
// hand-shake files that let a test and its seats take turns.
#pragma once

#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "engine/dbf_table.h"
#include "engine/field_codec.h"

namespace jtest {

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline void Touch(const std::string& path) { WriteAll(path, "x"); }

// Waits for another process to create `path`; false after `seconds`.
inline bool WaitForFile(const std::string& path, int seconds = 30) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (std::chrono::steady_clock::now() < until) {
    if (std::ifstream(path).good()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

inline xb::FieldDef Field(const std::string& name, char type, uint16_t width,
                          uint8_t decimals = 0) {
  xb::FieldDef f;
  f.name = name;
  f.type = type;
  f.width = width;
  f.decimals = decimals;
  return f;
}

// A record from a table's blank record with some fields encoded.
inline std::string MakeRecord(const xb::DbfTable& t,
                              const std::vector<std::pair<std::string, xb::Value>>& values) {
  std::string rec = t.BlankRecord();
  for (const auto& [name, v] : values) {
    const xb::FieldDef& f = t.fields()[t.FieldIndex(name)];
    std::string bytes;
    if (xb::EncodeField(f, v, &bytes).ok()) rec.replace(f.offset, f.width, bytes);
  }
  return rec;
}

inline xb::Value FieldValue(const xb::DbfTable& t, const std::string& rec,
                            const std::string& name) {
  const xb::FieldDef& f = t.fields()[t.FieldIndex(name)];
  return xb::DecodeField(f, std::string_view(rec).substr(f.offset, f.width));
}

}  // namespace jtest
