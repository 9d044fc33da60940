// The demo data directory: sound tables and indexes, codes that refer to each other,
// and a diary that looks like work in progress around the day it was made for.
#include "shell/demo/demo_maker.h"

#include <gtest/gtest.h>

#include <QDate>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSet>

#include <map>
#include <memory>

#include "data/file_dat.h"
#include "data/notes_key.h"
#include "data/notes_store.h"
#include "engine/tools.h"
#include "port/path.h"
#include "qt/text_codec.h"
#include "shell/demo/demo_content.h"
#include "temp_dir.h"

namespace {

using Record = std::map<std::string, xb::Value>;

// Reads every live record of a table into field-name maps. Records are numbered from 1, and one
// whose first byte is '*' is skipped as deleted. Each field is decoded from its own offset and
// width in the raw record. If the table does not open, the failure is recorded and the result is
// empty.
std::vector<Record> ReadAll(const std::string& path) {
  std::unique_ptr<xb::DbfTable> t;
  EXPECT_TRUE(xb::DbfTable::Open(xb::port::ResolveCase(path), xb::OpenMode::kShared, true, &t).ok())
      << path;
  std::vector<Record> out;
  if (!t) return out;
  for (uint32_t r = 1; r <= t->record_count(); ++r) {
    std::string raw;
    EXPECT_TRUE(t->ReadRecord(r, &raw).ok());
    if (raw[0] == '*') continue;
    Record rec;
    for (const xb::FieldDef& f : t->fields()) {
      rec[f.name] = xb::DecodeField(f, std::string_view(raw).substr(f.offset, f.width));
    }
    out.push_back(rec);
  }
  return out;
}

// Only trailing spaces are removed, which is how fixed-width character fields are padded.
std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// An empty result means the index agrees with the table. A table or index that does not open gives
// a single message instead of the list from CheckIndex.
std::vector<std::string> IndexProblems(const std::string& table, const std::string& index) {
  std::unique_ptr<xb::DbfTable> t;
  std::unique_ptr<xb::CdxFile> x;
  EXPECT_TRUE(xb::DbfTable::Open(xb::port::ResolveCase(table), xb::OpenMode::kShared, true, &t).ok());
  if (!t) return {"table does not open"};
  const xb::Status s =
      xb::CdxFile::Open(xb::port::ResolveCase(index), xb::OpenMode::kShared, true, &t->fields(), &x);
  if (!s.ok()) return {"index does not open: " + s.ToString()};
  std::vector<std::string> problems;
  EXPECT_TRUE(xb::CheckIndex(t.get(), x.get(), &problems).ok());
  return problems;
}

// Duplicate codes collapse into one; at() throws if a record lacks the field.
QSet<std::string> Codes(const std::vector<Record>& records, const char* field) {
  QSet<std::string> out;
  for (const Record& r : records) out.insert(Trim(r.at(field).str));
  return out;
}

QDate ToQDate(const xb::Value& v) {
  int y = 0, m = 0, d = 0;
  // The field holds a Julian day number, turned here into year, month and day.
  xb::YmdFromJdn(v.jdn, &y, &m, &d);
  return QDate(y, m, d);
}

// A Sunday in December, and a Monday of January whose diary spans two years.
const QDate kDays[] = {QDate(2026, 12, 13), QDate(2027, 1, 4)};

TEST(DemoMaker, TablesAndIndexesAreSound) {
  // Called once before the first demo is made and checked.
  REGISTERDBTINDICE();
  for (const QDate& day : kDays) {
    SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
    jtest::TempDir dir;
    const std::string demo = dir.File("demo");
    QString error;
    ASSERT_TRUE(MAKEDEMO(QString::fromStdString(demo), day, &error)) << error.toStdString();

    // Every alias in the index list gets an index check; those with a known structure also get
    // their fields checked one by one.
    for (const QString& alias : ESTRUCTURALIST("ARRAYINDICES")) {
      const TFileDat d = FILEDAT(alias.toStdString());
      SCOPED_TRACE(d.cAlias);
      EXPECT_EQ(IndexProblems(demo + "/" + d.cFileDat, demo + "/" + d.cFileInd),
                std::vector<std::string>{});
      if (!d.aEstruct.empty()) {
        std::unique_ptr<xb::DbfTable> t;
        ASSERT_TRUE(xb::DbfTable::Open(xb::port::ResolveCase(demo + "/" + d.cFileDat),
                                       xb::OpenMode::kShared, true, &t).ok());
        ASSERT_EQ(t->fields().size(), d.aEstruct.size());
        for (size_t i = 0; i < d.aEstruct.size(); ++i) {
          EXPECT_EQ(t->fields()[i].name, d.aEstruct[i].name);
          EXPECT_EQ(t->fields()[i].type, d.aEstruct[i].type);
          EXPECT_EQ(t->fields()[i].width, d.aEstruct[i].width);
        }
      }
    }
    // The notes store is not in that list and is checked on its own.
    EXPECT_EQ(IndexProblems(demo + "/Notas.dat", demo + "/Notas.ind"), std::vector<std::string>{});
    EXPECT_TRUE(QDir(QString::fromStdString(demo)).exists(kDemoMarker));
    EXPECT_TRUE(QDir(QString::fromStdString(demo)).exists("jornel.ini"));
  }
}

// Any day gives a diary of the same kind: also around Easter, whose dates move.
std::vector<QDate> SomeDays() {
  std::vector<QDate> days(std::begin(kDays), std::end(kDays));
  // Twelve days from 28 March to 8 April 2026, around Easter Sunday on 5 April, for fourteen days
  // in all.
  for (QDate d(2026, 3, 28); d <= QDate(2026, 4, 8); d = d.addDays(1)) days.push_back(d);
  return days;
}

TEST(DemoMaker, CodesReferToTheCatalogues) {
  for (const QDate& day : SomeDays()) {
  SCOPED_TRACE(day.toString(Qt::ISODate).toStdString());
  jtest::TempDir dir;
  const std::string demo = dir.File("demo");
  QString error;
  ASSERT_TRUE(MAKEDEMO(QString::fromStdString(demo), day, &error)) << error.toStdString();

  const auto farms = ReadAll(demo + "/Ganaderi.dat");
  const auto retired = ReadAll(demo + "/GanBaja.dat");
  const auto technicians = ReadAll(demo + "/Controla.dat");
  const auto jobs = ReadAll(demo + "/Trabajo.dat");
  const auto events = ReadAll(demo + "/Evento.dat");
  const auto holidays = ReadAll(demo + "/Fiestas.dat");
  const auto diary = ReadAll(demo + "/Jornel.dat");
  // The catalogues have fixed sizes, while the diary's length depends on the day, within these
  // bounds.
  EXPECT_EQ(farms.size(), 12u);
  EXPECT_EQ(retired.size(), 3u);
  EXPECT_EQ(technicians.size(), 5u);
  EXPECT_EQ(jobs.size(), 8u);
  EXPECT_EQ(events.size(), 4u);
  EXPECT_GE(diary.size(), 45u);
  EXPECT_LE(diary.size(), 80u);

  const auto farm_codes = Codes(farms, "SIGLA");
  const auto event_codes = Codes(events, "CODIGO");
  const auto job_codes = Codes(jobs, "CODIGO");
  const auto tech_codes = Codes(technicians, "CODIGO");
  // Active and retired farms alike need a two-letter code, a known technician and a start date.
  for (const auto& farms_of : {farms, retired}) {
    for (const Record& f : farms_of) {
      EXPECT_EQ(Trim(f.at("SIGLA").str).size(), 2u);
      EXPECT_TRUE(tech_codes.contains(Trim(f.at("CONTROLADO").str))) << f.at("SIGLA").str;
      EXPECT_NE(f.at("ALTA").jdn, 0);
    }
  }
  for (const Record& r : retired) EXPECT_GT(r.at("BAJA").jdn, r.at("ALTA").jdn);

  QSet<QDate> free_days;
  int named_working_days = 0;
  // Rows marked "S" are days off; any other row counts as a named working day.
  for (const Record& h : holidays) {
    if (h.at("FESTIVO").str == "S") {
      free_days.insert(ToQDate(h.at("FECHA")));
    } else {
      ++named_working_days;
    }
  }
  EXPECT_GE(free_days.size(), 10);
  EXPECT_GE(named_working_days, 1);

  std::map<std::string, int> states;
  int meat = 0, notes = 0;
  for (const Record& e : diary) {
    const std::string evento = Trim(e.at("EVENTO").str);
    // An event code may name either a farm or a catalogue event, and a job may be left blank.
    EXPECT_TRUE(farm_codes.contains(evento) || event_codes.contains(evento)) << evento;
    const std::string job = Trim(e.at("TRABAJO").str);
    EXPECT_TRUE(job.empty() || job_codes.contains(job)) << job;
    EXPECT_TRUE(tech_codes.contains(Trim(e.at("CONTROLA").str)));
    const QDate date = ToQDate(e.at("FECHA"));
    // QDate numbers Monday as 1, so 5 or less means Monday to Friday.
    EXPECT_LE(date.dayOfWeek(), 5) << date.toString().toStdString();
    EXPECT_FALSE(free_days.contains(date)) << date.toString().toStdString();
    const std::string state = e.at("ESTADO").str;
    // Entries after the day must still be pending, and only those before it are counted by state;
    // entries on the day itself are neither checked nor counted.
    if (date > day) {
      EXPECT_EQ(state, " ");
    }
    if (date < day) ++states[state];
    if (e.at("TIPOINSEM").str == "C") ++meat;
    if (e.at("NOTAS").str != kNoNote) ++notes;
    const std::string hora = e.at("HORA").str;
    // The hour is either four blanks or four digits, compared as strings.
    EXPECT_TRUE(hora == "    " || (hora >= "0000" && hora <= "2359")) << hora;
  }
  // Completed entries must outnumber the other two past states together, and each state and kind
  // must appear at least once.
  EXPECT_GT(states["R"], states["C"] + states["T"]);
  EXPECT_GE(states["C"], 1);
  EXPECT_GE(states["T"], 1);
  EXPECT_GE(meat, 1);
  EXPECT_GE(notes, 2);
  }
}

TEST(DemoMaker, TextIsWindows1252AndNotesRead) {
  jtest::TempDir dir;
  const std::string demo = dir.File("demo");
  QString error;
  ASSERT_TRUE(MAKEDEMO(QString::fromStdString(demo), kDays[0], &error)) << error.toStdString();

  const auto jobs = ReadAll(demo + "/Trabajo.dat");
  ASSERT_FALSE(jobs.empty());
  // The name is compared as raw bytes, with its accented letter as a single Windows-1252 byte.
  EXPECT_EQ(Trim(jobs[0].at("NOMBRE").str), "Inseminaci\xF3n artificial");

  auto notes = TDbt::Abre(demo + "/Notas.dat", demo + "/Notas.ind");
  ASSERT_FALSE(notes->lError);
  QStringList texts;
  for (const Record& e : ReadAll(demo + "/Jornel.dat")) {
    // The NOTAS field holds the key into the notes store, and the stored text is converted from
    // ANSI.
    if (e.at("NOTAS").str != kNoNote) texts << xb::qt::FromAnsi(notes->Lee(e.at("NOTAS").str));
  }
  notes->Close();
  ASSERT_FALSE(texts.isEmpty());
  EXPECT_TRUE(texts.join('\n').contains(QString::fromUtf8("nitrógeno")));
  for (const QString& t : texts) EXPECT_FALSE(t.isEmpty());
}

TEST(DemoMaker, RefusesAFolderThatHoldsData) {
  jtest::TempDir dir;
  const QString demo = QString::fromStdString(dir.File("demo"));
  QString error;
  ASSERT_TRUE(MAKEDEMO(demo, kDays[0], &error));
  // The lambda runs at once, so the file is read and closed before the second attempt.
  const QByteArray before = [&] {
    QFile f(demo + "/Jornel.dat");
    f.open(QIODevice::ReadOnly);
    return f.readAll();
  }();
  // A second demo into the same folder, for a different day, must fail with a message and leave
  // Jornel.dat byte for byte as it was.
  EXPECT_FALSE(MAKEDEMO(demo, kDays[1], &error));
  EXPECT_FALSE(error.isEmpty());
  QFile f(demo + "/Jornel.dat");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
}

TEST(DemoMaker, EasterSunday) {
  const std::pair<int, QDate> cases[] = {{2024, QDate(2024, 3, 31)}, {2025, QDate(2025, 4, 20)},
                                         {2026, QDate(2026, 4, 5)},  {2027, QDate(2027, 3, 28)},
                                         {2038, QDate(2038, 4, 25)}, {2008, QDate(2008, 3, 23)}};
  // The cases include years whose Easter falls in March and years whose Easter falls in April.
  for (const auto& [year, easter] : cases) EXPECT_EQ(DEMOPASCUA(year), easter) << year;
}

// An option is never taken for the folder to fill: "--help" used to make a demo
// directory named "--help".
TEST(DemoMaker, OptionsAreNotFolders) {
  jtest::TempDir dir;
  struct Case {
    QStringList args;
    int status;
  };
  // Help options exit with 0; an unknown option, no argument or two arguments exit with 2.
  const Case cases[] = {{{"--help"}, 0}, {{"-h"}, 0}, {{"-x"}, 2}, {{}, 2}, {{"a", "b"}, 2}};
  for (const auto& c : cases) {
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(dir.path()));
    p.start(QStringLiteral(JORNEL_DEMO_EXE), c.args);
    // The demo program runs as a separate process in an empty folder, given up to sixty seconds.
    ASSERT_TRUE(p.waitForFinished(60000)) << c.args.join(' ').toStdString();
    EXPECT_EQ(p.exitCode(), c.status) << c.args.join(' ').toStdString();
    EXPECT_TRUE(QString::fromLocal8Bit(p.readAllStandardOutput() + p.readAllStandardError())
                    .contains("uso: jornel-demo CARPETA"));
    // The working folder must stay empty, so no argument was taken for a folder to fill.
    EXPECT_TRUE(QDir(QString::fromStdString(dir.path())).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot))
        << c.args.join(' ').toStdString();
  }
}

}  // namespace
