// Typed dates and times as the fields read them, and the names of days and months.
// "Today" is fixed: the rules depend on the current year and no test reads the clock.
#include "lib/date_input.h"

#include <gtest/gtest.h>

#include <QLineEdit>

namespace {

class DateInput : public testing::Test {
 protected:
  void SetUp() override { SetFechaHoyParaPruebas(QDate(2024, 3, 15)); }
  void TearDown() override { SetFechaHoyParaPruebas(QDate()); }
};

struct Typed {
  const char* typed;
  const char* shown;  // the edit's text afterwards
  bool accepted;
  QDate date;  // what the shown text reads as, for accepted dates
};

// Typed in March 2024.
const Typed kFechas[] = {
    // Day and month: the current year.
    {"5/3", "05/03/24", true, QDate(2024, 3, 5)},
    {"503", "05/03/24", true, QDate(2024, 3, 5)},
    {"0503", "05/03/24", true, QDate(2024, 3, 5)},
    {"5/03", "05/03/24", true, QDate(2024, 3, 5)},
    {"05/3", "05/03/24", true, QDate(2024, 3, 5)},
    {"05-03", "05/03/24", true, QDate(2024, 3, 5)},
    {"1/1", "01/01/24", true, QDate(2024, 1, 1)},
    {"31\\12", "31/12/24", true, QDate(2024, 12, 31)},
    // With a year, any separator, one or two digits of day and month.
    {"5-3-24", "05/03/24", true, QDate(2024, 3, 5)},
    {"5/3/24", "05/03/24", true, QDate(2024, 3, 5)},
    {"5/03/24", "05/03/24", true, QDate(2024, 3, 5)},
    {"05/3/24", "05/03/24", true, QDate(2024, 3, 5)},
    {"5\\3\\24", "05/03/24", true, QDate(2024, 3, 5)},
    {"50324", "05/03/24", true, QDate(2024, 3, 5)},
    {"050324", "05/03/24", true, QDate(2024, 3, 5)},
    {"05032024", "05/03/24", true, QDate(2024, 3, 5)},
    {"05/03/2024", "05/03/24", true, QDate(2024, 3, 5)},
    {"5/3/2024", "05/03/24", true, QDate(2024, 3, 5)},
    {"05/3/2024", "05/03/24", true, QDate(2024, 3, 5)},
    {"5/03/2024", "05/03/24", true, QDate(2024, 3, 5)},
    // Four-digit years keep two digits, which the century window reads anew.
    {"05/03/1985", "05/03/85", true, QDate(2085, 3, 5)},
    // The century window: 90..99 are 1990..1999, 00..89 are 2000..2089.
    {"01/01/00", "01/01/00", true, QDate(2000, 1, 1)},
    {"31/12/89", "31/12/89", true, QDate(2089, 12, 31)},
    {"01/01/90", "01/01/90", true, QDate(1990, 1, 1)},
    {"05/03/07", "05/03/07", true, QDate(2007, 3, 5)},
    {"05/03/95", "05/03/95", true, QDate(1995, 3, 5)},
    // Leap years.
    {"29/02/24", "29/02/24", true, QDate(2024, 2, 29)},
    {"29/2", "29/02/24", true, QDate(2024, 2, 29)},
    {"29/02/00", "29/02/00", true, QDate(2000, 2, 29)},
    {"29/02/23", "29/02/23", false, {}},
    // No date: the text stays as typed.
    {"31/02/24", "31/02/24", false, {}},
    {"5", "5", false, {}},
    {"53", "53", false, {}},
    {"1234567", "1234567", false, {}},
    {"00/03/24", "00/03/24", false, {}},
    {"05/13/24", "05/13/24", false, {}},
    {"32/1", "32/1", false, {}},
    {"ab/cd", "ab/cd", false, {}},
    {"5/3/245", "5/3/245", false, {}},
    {"05/03/202", "05/03/202", false, {}},
    // An empty field passes; so does one of blanks, which is how the empty date shows.
    {"", "", true, {}},
    {"        ", "        ", true, {}},
};

TEST_F(DateInput, EditFechaReadsEveryShortForm) {
  for (const Typed& c : kFechas) {
    SCOPED_TRACE(c.typed);
    QLineEdit edit;
    edit.setText(QString::fromUtf8(c.typed));
    EXPECT_EQ(EDITFECHA(&edit), c.accepted);
    EXPECT_EQ(edit.text(), QString::fromUtf8(c.shown));
    if (c.accepted && c.date.isValid()) {
      EXPECT_EQ(TEXTTODATE(edit.text()), c.date);
    }
  }
}

// Day and month alone take the current year, whatever it is.
TEST_F(DateInput, EditFechaTakesTheCurrentYear) {
  struct Case {
    QDate today;
    const char* typed;
    QDate date;
  };
  const Case kCases[] = {
      {QDate(2031, 7, 20), "1/1", QDate(2031, 1, 1)},
      {QDate(2031, 7, 20), "0101", QDate(2031, 1, 1)},
      {QDate(2031, 7, 20), "503", QDate(2031, 3, 5)},
      {QDate(1998, 12, 31), "1/1", QDate(1998, 1, 1)},
      {QDate(1998, 12, 31), "29/2", {}},  // 1998 has no 29 February
      {QDate(2000, 1, 1), "29/2", QDate(2000, 2, 29)},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE((c.today.toString(Qt::ISODate) + " " + c.typed).toStdString());
    SetFechaHoyParaPruebas(c.today);
    QLineEdit edit;
    edit.setText(QString::fromUtf8(c.typed));
    EXPECT_EQ(EDITFECHA(&edit), c.date.isValid());
    if (c.date.isValid()) {
      EXPECT_EQ(edit.text(), DTOC2(c.date));
      EXPECT_EQ(TEXTTODATE(edit.text()), c.date);
    }
  }
}

TEST_F(DateInput, TextToDateScansNumbersInDayMonthYearOrder) {
  struct Case {
    const char* text;
    QDate date;
  };
  const Case kCases[] = {
      {"05/03/24", QDate(2024, 3, 5)},
      {" 5 / 3 / 24", QDate(2024, 3, 5)},     // blanks are skipped
      {"5..3--24", QDate(2024, 3, 5)},         // a run of separators is one
      {"/5/3/24", QDate(2024, 3, 5)},          // nothing before the first digit counts
      {"05/03/24 10:30", QDate(2024, 3, 5)},   // the date ends the scan
      {"05/03/2024", QDate(2024, 3, 5)},
      {"05/03/1985", QDate(1985, 3, 5)},       // a long year is taken as written
      {"5/3", QDate(2000, 3, 5)},              // no year is the year 0 of the window
      {"", QDate()},
      {"  /  /  ", QDate()},
      {"31/04/24", QDate()},
      {"99999999999999999999/1/1", QDate()},   // no overflow, no date
      {"01/01/10000", QDate()},                // no year a date field can hold
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(TEXTTODATE(QString::fromUtf8(c.text)), c.date);
  }
}

TEST_F(DateInput, Dtoc2ShowsDayMonthAndTwoDigitsOfYear) {
  EXPECT_EQ(DTOC2(QDate(2024, 3, 5)), QStringLiteral("05/03/24"));
  EXPECT_EQ(DTOC2(QDate(1999, 12, 31)), QStringLiteral("31/12/99"));
  EXPECT_EQ(DTOC2(QDate()), QString(8, QLatin1Char(' ')));
}

TEST_F(DateInput, EditHoraReadsEveryShortForm) {
  struct Case {
    const char* typed;
    const char* shown;
    bool accepted;
  };
  const Case kCases[] = {
      {"9", "09:00", true},
      {"930", "09:30", true},
      {"9.30", "09:30", true},
      {"9:5", "09:05", true},
      {"9:", "09:00", true},
      {"1030", "10:30", true},
      {"10,30", "10:30", true},
      {"10:5", "10:05", true},
      {"0", "00:00", true},
      {"23:59", "23:59", true},
      // Out of range: rewritten as HH:MM and rejected.
      {"25", "25:00", false},
      {"24:00", "24:00", false},
      {"12:60", "12:60", false},
      {"960", "09:60", false},
      // Not digits: no time of the day, whatever leading digits it has.
      {"9a", "9a:00", false},
      {"-5", "-5:00", false},
      {"9 30", "9 :30", false},
      // No HH:MM form: left as typed.
      {"12345", "12345", false},
      {"123456", "123456", false},
      // Empty, or blanks as a field with no time shows: passes unchanged.
      {"", "", true},
      {"  ", "  ", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.typed);
    QLineEdit edit;
    edit.setText(QString::fromUtf8(c.typed));
    EXPECT_EQ(EDITHORA(&edit), c.accepted);
    EXPECT_EQ(edit.text(), QString::fromUtf8(c.shown));
  }
}

TEST_F(DateInput, DayAndMonthNames) {
  struct Case {
    QString got;
    const char* name;
  };
  const Case kCases[] = {
      {DIA(1), "Domingo"},
      {DIA(2), "Lunes"},
      {DIA(3), "Martes"},
      {DIA(4), "Miércoles"},
      {DIA(5), "Jueves"},
      {DIA(6), "Viernes"},
      {DIA(7), "Sábado"},
      {DIA(0), ""},
      {DIA(8), ""},
      {DIA(-1), ""},
      {DIA(QDate(2024, 3, 10)), "Domingo"},
      {DIA(QDate(2024, 3, 11)), "Lunes"},
      {DIA(QDate(2024, 3, 16)), "Sábado"},
      {DIA(QDate()), ""},
      {MES(1), "Enero"},
      {MES(2), "Febrero"},
      {MES(3), "Marzo"},
      {MES(4), "Abril"},
      {MES(5), "Mayo"},
      {MES(6), "Junio"},
      {MES(7), "Julio"},
      {MES(8), "Agosto"},
      {MES(9), "Septiembre"},
      {MES(10), "Octubre"},
      {MES(11), "Noviembre"},
      {MES(12), "Diciembre"},
      {MES(0), ""},
      {MES(13), ""},
      {MES(QDate(2024, 9, 30)), "Septiembre"},
      {MES(QDate()), ""},
  };
  for (const Case& c : kCases) EXPECT_EQ(c.got, QString::fromUtf8(c.name));
}

}  // namespace
