/*
 * Creates a table of character fields from name and width pairs, appends the given rows, then
 * builds an index with one tag on the first field.
 */
#include "text_table.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/cdx_file.h"
#include "engine/dbf_table.h"
#include "engine/field_codec.h"
#include "qt/text_codec.h"

namespace jtest {

void WriteTextTable(const std::string& table, const std::string& index,
                    const std::vector<std::pair<std::string, int>>& fields,
                    const std::vector<TextRow>& rows) {
  std::vector<xb::FieldDef> defs;
  for (const auto& [name, width] : fields) {
    // Every field is type C with no decimals; LayoutFields then sets the offsets used below.
    defs.push_back({name, 'C', static_cast<uint16_t>(width), 0});
  }
  xb::LayoutFields(&defs);
  // A failed ASSERT returns from this function, so later steps are left undone.
  ASSERT_TRUE(xb::DbfTable::Create(table, defs).ok()) << table;
  std::unique_ptr<xb::DbfTable> t;
  ASSERT_TRUE(xb::DbfTable::Open(table, xb::OpenMode::kExclusive, false, &t).ok()) << table;
  for (const TextRow& row : rows) {
    std::string rec = t->BlankRecord();
    // Cells beyond the field count are dropped, and missing cells keep the blank record's bytes.
    for (size_t i = 0; i < row.size() && i < t->fields().size(); ++i) {
      const xb::FieldDef& f = t->fields()[i];
      std::string bytes;
      // Text goes through ToAnsi and the field encoder before it replaces the field's bytes.
      ASSERT_TRUE(xb::EncodeField(f, xb::Value::Char(xb::qt::ToAnsi(row[i])), &bytes).ok());
      rec.replace(f.offset, f.width, bytes);
    }
    uint32_t recno = 0;
    ASSERT_TRUE(t->Append(rec, &recno).ok());
  }
  // front() needs at least one field; both members of the tag pair are that field's name.
  const std::string key = fields.front().first;
  ASSERT_TRUE(xb::CdxFile::Create(index, t.get(), {{key, key}}).ok()) << index;
}

}  // namespace jtest
