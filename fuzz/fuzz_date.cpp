// Dates and times as typed: any text through TEXTTODATE, EDITFECHA and EDITHORA, in
// one edit field kept for the whole run. Nothing may crash; what they accept must be
// a calendar date or a time of the day in the form they show, and must be accepted
// again unchanged.
#include <QApplication>
#include <QDate>
#include <QLineEdit>
#include <QString>

#include <cstddef>
#include <cstdint>

#include "lib/date_input.h"

namespace {

QLineEdit& Edit() {
  static QLineEdit* edit = nullptr;
  if (edit == nullptr) {
    static int argc = 1;
    static char name[] = "fuzz_date";
    static char* argv[] = {name, nullptr};
    // No screen is needed, wherever the target runs.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication app(argc, argv);
    edit = new QLineEdit;
    edit->setText(QStringLiteral("05/03/26"));
    (void)EDITHORA(edit);
  }
  return *edit;
}

bool IsDigits(const QString& c) {
  for (QChar ch : c) {
    if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return false;
  }
  return true;
}

void CheckDate(const QString& cTexto) {
  QString c = cTexto;
  if (!EDITFECHATEXTO(&c) || c.trimmed().isEmpty()) return;
  if (c.size() != 8 || c[2] != QLatin1Char('/') || c[5] != QLatin1Char('/')) __builtin_trap();
  if (!TEXTTODATE(c).isValid()) __builtin_trap();
  QString again = c;
  if (!EDITFECHATEXTO(&again) || again != c) __builtin_trap();
}

// The field's own text, which may differ from what was set (a line edit keeps no
// line breaks and no more than its length), is what EDITFECHA reads.
void CheckDateField(const QString& cTexto) {
  QLineEdit& e = Edit();
  e.setText(cTexto);
  QString c = e.text();
  const bool lOk = EDITFECHATEXTO(&c);
  if (EDITFECHA(&e) != lOk || (lOk && e.text() != c)) __builtin_trap();
  CheckDate(e.text());
}

void CheckTime(const QString& cTexto) {
  QLineEdit& e = Edit();
  e.setText(cTexto);
  if (!EDITHORA(&e) || e.text().trimmed().isEmpty()) return;
  const QString c = e.text();
  if (c.size() != 5 || c[2] != QLatin1Char(':') || !IsDigits(c.left(2)) || !IsDigits(c.mid(3)) ||
      c.left(2).toInt() > 23 || c.mid(3).toInt() > 59) {
    __builtin_trap();
  }
  if (!EDITHORA(&e) || e.text() != c) __builtin_trap();
}

}  // namespace

// The font library keeps what it loads for a text in a script not seen before for as
// long as the process lives; that is no leak of the code tested.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Edit();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // A fixed "today": the current year that short forms take stays the same all run.
  SetFechaHoyParaPruebas(QDate(2026, 12, 14));
  const QString cTexto =
      QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const QDate d = TEXTTODATE(cTexto);
  if (d.isValid() && (d.year() < 1 || d.year() > 9999)) __builtin_trap();
  (void)DTOC2(d);
  (void)DIA(d);
  (void)MES(d);
  CheckDate(cTexto);
  CheckDateField(cTexto);
  CheckTime(cTexto);
  return 0;
}
