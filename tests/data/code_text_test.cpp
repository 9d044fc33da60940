#include "data/code_text.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dataset/data_source.h"
#include "dataset/dataset.h"
#include "engine/cdx_file.h"
#include "engine/dbf_table.h"
#include "engine/field_codec.h"
#include "temp_dir.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

// A table with one record per row (each value the raw bytes of its field, dates as
// YYYYMMDD) and an index file with one tag.
void MakeTable(const jtest::TempDir& dir, const std::string& name, std::vector<xb::FieldDef> fields,
               const Rows& rows, const xb::TagSpec& tag) {
  const std::string path = dir.File(name + ".dat");
  xb::LayoutFields(&fields);
  ASSERT_TRUE(xb::DbfTable::Create(path, fields).ok()) << name;
  std::unique_ptr<xb::DbfTable> table;
  ASSERT_TRUE(xb::DbfTable::Open(path, xb::OpenMode::kExclusive, false, &table).ok()) << name;
  for (const auto& row : rows) {
    std::string rec = table->BlankRecord();
    for (size_t i = 0; i < row.size(); ++i) {
      const xb::FieldDef& f = table->fields()[i];
      std::string bytes;
      ASSERT_TRUE(xb::EncodeField(f, xb::Value::Char(row[i]), &bytes).ok()) << name;
      rec.replace(f.offset, f.width, bytes);
    }
    uint32_t recno = 0;
    ASSERT_TRUE(table->Append(rec, &recno).ok()) << name;
  }
  ASSERT_TRUE(xb::CdxFile::Create(dir.File(name + ".ind"), table.get(), {tag}).ok()) << name;
}

std::unique_ptr<xb::Dataset> OpenTable(xb::DataSource* source, const std::string& name) {
  auto ds = std::make_unique<xb::Dataset>(source);
  ds->table = name + ".dat";
  const std::string index = name + ".ind";
  ds->on_open = [index](xb::Dataset& d) { return d.AddIndex(index); };
  EXPECT_TRUE(ds->Open()) << name << ": " << ds->last_status().ToString();
  return ds;
}

const xb::TagSpec kSigla{"Sigla", "Sigla"};
const xb::TagSpec kCodigo{"Codigo", "Codigo"};

// The code "AB" has changed hands: retired farms held it until 2004, and the farm that
// holds it now joined in March 2005. Names are Windows-1252 bytes.
class CodeText : public testing::Test {
 protected:
  void SetUp() override {
    const std::vector<xb::FieldDef> farm{
        {"SIGLA", 'C', 2}, {"GANADERO", 'C', 40}, {"ALTA", 'D', 8}};
    MakeTable(dir_, "Ganaderi", farm,
              {{"AB", "Ganader\xED" "a Nueva", "20050301"},
               {"CD", "Casa Vieja", ""},  // no joining date: before any day
               {"EF", "Desde 2001", "20010615"}},
              kSigla);
    const std::vector<xb::FieldDef> retired{
        {"SIGLA", 'C', 2}, {"GANADERO", 'C', 40}, {"ALTA", 'D', 8}, {"BAJA", 'D', 8}};
    MakeTable(dir_, "GanBaja", retired,
              {{"AB", "Primera AB", "19900101", "19991231"},
               {"AB", "Segunda AB", "20000101", "20041231"},
               {"AB", "Solapada AB", "20010101", "20020101"},  // later in index order
               {"AC", "Otra sigla", "19800101", "20201231"},
               {"GH", "Sin alta", "", "20030101"},
               {"IJ", "Sin baja", "19900101", ""}},
              kSigla);
    const std::vector<xb::FieldDef> named{{"CODIGO", 'C', 2}, {"NOMBRE", 'C', 40}};
    MakeTable(dir_, "Evento", named, {{"01", "Reuni\xF3n t\xE9" "cnica"}, {"ZZ", "Curso"}},
              kCodigo);
    MakeTable(dir_, "Trabajo", named, {{"01", "Control lechero"}, {"12", "Inseminaci\xF3n"}},
              kCodigo);
    MakeTable(dir_, "Controla", named, {{"AG", "Ana Garc\xED" "a"}}, kCodigo);
    source_.directory = dir_.path();
    farms_ = OpenTable(&source_, "Ganaderi");
    retired_ = OpenTable(&source_, "GanBaja");
    events_ = OpenTable(&source_, "Evento");
    jobs_ = OpenTable(&source_, "Trabajo");
    technicians_ = OpenTable(&source_, "Controla");
  }

  jtest::TempDir dir_;
  xb::DataSource source_;
  std::unique_ptr<xb::Dataset> farms_, retired_, events_, jobs_, technicians_;
};

TEST_F(CodeText, EventoTxtNamesWhoHeldTheCodeOnTheEntrysDay) {
  const struct {
    std::string date, code;
    QString text;
  } kCases[] = {
      {"20010315", "AB", "AB  Segunda AB"},  // the retired farm of 2001, not the new one
      {"20060110", "AB", QString::fromUtf8("AB  Ganadería Nueva")},
      {"20050301", "AB", QString::fromUtf8("AB  Ganadería Nueva")},  // its joining day
      {"20041231", "AB", "AB  Segunda AB"},  // the leaving day still counts
      {"19950505", "AB", "AB  Primera AB"},
      {"20050115", "AB", "AB"},  // between the two: nobody had it
      {"19850101", "AB", "AB"},  // another code's record is never taken
      {"19800101", "CD", "CD  Casa Vieja"},
      {"20020701", "GH", "GH  Sin alta"},
      {"20030102", "GH", "GH"},
      {"20000101", "IJ", "IJ"},  // a retired farm without leaving date never matches
      {"20000505", "EF", "EF"},  // joined later, never retired
      {"20100101", "01", QString::fromUtf8("01  Reunión técnica")},
      {"20100101", "ZZ", "ZZ  Curso"},
      {"20100101", "QQ", "QQ"},
      {"20100101", "  ", ""},
      {"", "CD", "CD  Casa Vieja"},  // an entry without date: only a blank joining date
      {"", "AB", "AB"},
  };
  std::vector<xb::FieldDef> diary{{"FECHA", 'D', 8}, {"EVENTO", 'C', 2}};
  Rows rows;
  for (const auto& c : kCases) rows.push_back({c.date, c.code});
  MakeTable(dir_, "Jornel", diary, rows, {"Fecha", "Dtos(Fecha)+Evento"});
  auto entry = OpenTable(&source_, "Jornel");
  entry->SetOrder("");
  for (size_t i = 0; i < std::size(kCases); ++i) {
    entry->GoTo(static_cast<uint32_t>(i + 1));
    EXPECT_EQ(EVENTOTXT(entry.get(), farms_.get(), retired_.get(), events_.get()), kCases[i].text)
        << kCases[i].date << " " << kCases[i].code;
  }
  // Without the catalogues only the code is left.
  entry->GoTo(1);
  EXPECT_EQ(EVENTOTXT(entry.get(), nullptr, nullptr, nullptr), "AB");
  EXPECT_EQ(EVENTOTXT(nullptr, farms_.get(), retired_.get(), events_.get()), "");
}

TEST_F(CodeText, JobAndTechnicianNamesByWholeCode) {
  const struct {
    QString code, job, technician;
  } kCases[] = {
      {"01", "Control lechero", ""},
      {"12", QString::fromUtf8("Inseminación"), ""},
      {"AG", "", QString::fromUtf8("Ana García")},
      {"", "", ""},
      {"  ", "", ""},
      {"1", "", ""},  // a shorter code never finds a longer one
      {"A", "", ""},
      {"99", "", ""},
      {"012", "", ""},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(TRABAJOTXT(c.code, jobs_.get()), c.job) << c.code.toStdString();
    EXPECT_EQ(TECNICOTXT(c.code, technicians_.get()), c.technician) << c.code.toStdString();
  }
  EXPECT_EQ(TRABAJOTXT("01", nullptr), "");
}

}  // namespace
