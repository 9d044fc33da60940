/*
 * Builds the Items table and its index for the browse tests, and drives a TBrowse grid over them.
 * MakeItems creates Items.dat, encodes each item's three fields into a blank record, appends it
 * and finally builds Items.ind with two tags. OpenItems points a Dataset at the table and attaches
 * the index from its on_open hook. BrowseTest::Open has to run before the other helpers: it builds
 * the files, opens ds_, adds the two columns, then sizes, binds and shows the grid. Shown and
 * PaintedCurrentRow read grid_.Rows(), the rows a paint would lay out.
 */
#include "browse_fixture.h"

#include <QTest>
#include <cstdio>

#include "engine/cdx_file.h"
#include "engine/dbf_table.h"
#include "engine/field_codec.h"

namespace jtest {

std::string ItemCode(int n) {
  char buf[16];
  // Zero-pads to six digits: 42 becomes "000042". The 16-byte buffer holds any int.
  std::snprintf(buf, sizeof buf, "%06d", n);
  return buf;
}

std::vector<std::string> ItemCodes(int first, int count, int step) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) out.push_back(ItemCode(first + i * step));
  return out;
}

std::vector<Item> Items(int n, int step) {
  std::vector<Item> out;
  // Counting down puts the highest code in record 1: Items(20, 2) appends 40, 38, ... 2.
  for (int i = n; i >= 1; --i) out.push_back({ItemCode(i * step), "Item " + std::to_string(i * step)});
  return out;
}

void MakeItems(const std::string& dir, const std::vector<Item>& items) {
  std::vector<xb::FieldDef> fields = {{"CODE", 'C', 6, 0}, {"NAME", 'C', 20, 0}, {"STATE", 'C', 1, 0}};
  xb::LayoutFields(&fields);
  const std::string dat = dir + "/Items.dat";
  ASSERT_TRUE(xb::DbfTable::Create(dat, fields).ok());
  std::unique_ptr<xb::DbfTable> t;
  ASSERT_TRUE(xb::DbfTable::Open(dat, xb::OpenMode::kExclusive, false, &t).ok());
  const auto& f = t->fields();
  for (const Item& it : items) {
    std::string rec = t->BlankRecord();
    // The order of these values must match the order of the three field definitions above.
    const std::string values[] = {it.code, it.name, it.state};
    for (size_t i = 0; i < 3; ++i) {
      std::string bytes;
      ASSERT_TRUE(xb::EncodeField(f[i], xb::Value::Char(values[i]), &bytes).ok());
      rec.replace(f[i].offset, f[i].width, bytes);
    }
    // A '*' in the first byte of a record is the dBASE deleted mark.
    if (it.deleted) rec[0] = '*';
    uint32_t recno = 0;
    ASSERT_TRUE(t->Append(rec, &recno).ok());
  }
  // The index is built only after all appends, from the still-open table. The tag "State" is keyed
  // on STATE+CODE.
  const xb::Status s =
      xb::CdxFile::Create(dir + "/Items.ind", t.get(), {{"Code", "Code"}, {"State", "State+Code"}});
  ASSERT_TRUE(s.ok()) << s.ToString();
}

bool OpenItems(xb::Dataset* ds, const std::string& dir) {
  ds->table = dir + "/Items.dat";
  // dir is captured by value because the hook runs at Open and is kept on the dataset.
  ds->on_open = [dir](xb::Dataset& d) { return d.AddIndex(dir + "/Items.ind"); };
  return ds->Open();
}

void BrowseTest::Open(const std::vector<Item>& items, int width, int height) {
  MakeItems(dir_.path(), items);
  ASSERT_TRUE(OpenItems(&ds_, dir_.path())) << ds_.last_status().ToString();
  code_ = grid_.AddColumn("Code", 80);
  code_->SetField("CODE");
  name_ = grid_.AddColumn("Name", 150);
  name_->SetField("NAME");
  grid_.resize(width, height);
  grid_.SetDataset(&ds_);
  grid_.show();
  // The wait for exposure lets later paints and grabs act on a shown window.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid_));
}

std::vector<std::string> BrowseTest::Shown() {
  std::vector<std::string> out;
  // cells[0] is the Code column, because it was added first.
  for (const TBrowseRow& r : grid_.Rows()) out.push_back(r.cells[0].text.toStdString());
  return out;
}

int BrowseTest::PaintedCurrentRow() {
  const std::vector<TBrowseRow> rows = grid_.Rows();
  for (size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].current) return static_cast<int>(i);
  }
  return -1;
}

std::string BrowseTest::Code(xb::Dataset* ds) {
  return (ds ? ds : &ds_)->FieldGet("CODE").str;
}

QPoint BrowseTest::RowPoint(int row) const {
  // x = 20 falls inside the 80-wide Code column. With a header of 20 and rows of 18, row 2's
  // centre is at y = 20 + 36 + 9 = 65.
  return QPoint(20, grid_.HeaderHeight() + row * grid_.RowHeight() + grid_.RowHeight() / 2);
}

void BrowseTest::Key(int key, Qt::KeyboardModifiers mods) {
  QTest::keyClick(&grid_, static_cast<Qt::Key>(key), mods);
}

}  // namespace jtest
