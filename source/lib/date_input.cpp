#include "lib/date_input.h"

#include <QLineEdit>
#include <array>

namespace {

QDate& FechaFijada() {
  static QDate dFijada;
  return dFijada;
}

// Characters are counted from 1, as the rules are written; a position past the end
// holds no character.
QChar At(const QString& c, int n) { return n >= 1 && n <= c.size() ? c[n - 1] : QChar(); }
QString From(const QString& c, int n) { return c.mid(n - 1); }

bool IsDateSep(QChar ch) {
  return ch == QLatin1Char('/') || ch == QLatin1Char('-') || ch == QLatin1Char('\\');
}
bool IsTimeSep(QChar ch) {
  return ch == QLatin1Char(':') || ch == QLatin1Char(',') || ch == QLatin1Char('.');
}

// The typed short form without its separators: the day and the month in two digits
// each, followed by the year as typed (or the current one when none was typed). A form
// the rules do not know comes back as typed.
QString JoinDate(const QString& t, const QString& cYear) {
  const int n = static_cast<int>(t.size());
  auto sep = [&t](int i) { return IsDateSep(At(t, i)); };
  const QString c0 = QStringLiteral("0");
  if (sep(2)) {  // a one-digit day
    if (sep(4) && (n == 6 || n == 8)) return c0 + At(t, 1) + c0 + At(t, 3) + From(t, 5);
    if (sep(5) && (n == 7 || n == 9)) return c0 + At(t, 1) + t.mid(2, 2) + From(t, 6);
    if (n == 3) return c0 + At(t, 1) + c0 + At(t, 3) + cYear;
    if (n == 4) return c0 + At(t, 1) + t.mid(2, 2) + cYear;
    return t;
  }
  if (sep(3)) {  // a two-digit day
    if (sep(5) && (n == 7 || n == 9)) return t.left(2) + c0 + At(t, 4) + From(t, 6);
    if (sep(6) && (n == 8 || n == 10)) return t.left(2) + t.mid(3, 2) + From(t, 7);
    if (n == 4) return t.left(2) + c0 + At(t, 4) + cYear;
    if (n == 5) return t.left(2) + t.mid(3, 2) + cYear;
  }
  return t;
}

// The joined digits as a date text "dd/mm/y..", or "" for a length no form has.
QString SplitDate(const QString& t, const QString& cYear) {
  const QString s = QStringLiteral("/");
  const QString c0 = QStringLiteral("0");
  switch (t.size()) {
    case 3: return c0 + At(t, 1) + s + t.mid(1, 2) + s + cYear;
    case 4: return t.left(2) + s + t.mid(2, 2) + s + cYear;
    case 5: return c0 + At(t, 1) + s + t.mid(1, 2) + s + t.mid(3, 2);
    case 6: return t.left(2) + s + t.mid(2, 2) + s + t.mid(4, 2);
    // Only the last two digits of a four-digit year remain, as in every date shown.
    case 8: return t.left(2) + s + t.mid(2, 2) + s + t.mid(6, 2);
    default: return {};
  }
}

// The number the leading digits of the text make; 0 when it does not begin with one.
int LeadingNumber(const QString& c) {
  int n = 0;
  for (QChar ch : c) {
    if (!ch.isDigit()) break;
    n = n * 10 + ch.digitValue();
  }
  return n;
}

// A field that shows the empty date or no time holds blanks only.
bool IsBlank(const QString& c) { return c.trimmed().isEmpty(); }

bool AllDigits(const QString& c) {
  for (QChar ch : c) {
    if (ch < QLatin1Char('0') || ch > QLatin1Char('9')) return false;
  }
  return true;
}

}  // namespace

QDate FECHAHOY() {
  return FechaFijada().isValid() ? FechaFijada() : QDate::currentDate();
}

void SetFechaHoyParaPruebas(const QDate& dHoy) { FechaFijada() = dHoy; }

QDate TEXTTODATE(const QString& cTexto) {
  // A part stops growing past this, so that a long run of digits cannot overflow and
  // still makes no date.
  constexpr int kTooBig = 100000;
  std::array<int, 3> aPart{0, 0, 0};  // day, month, year
  size_t nPart = 0;
  bool lAfterDigit = false;
  for (QChar ch : cTexto) {
    const bool lDigit = ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
    if (!lDigit && aPart[0] > 0 && aPart[1] > 0 && aPart[2] > 0) break;
    if (lDigit) {
      if (nPart < aPart.size() && aPart[nPart] < kTooBig) {
        aPart[nPart] = aPart[nPart] * 10 + ch.digitValue();
      }
      lAfterDigit = true;
    } else if (ch != QLatin1Char(' ')) {
      if (lAfterDigit) ++nPart;
      lAfterDigit = false;
    }
  }
  int nYear = aPart[2];
  if (nYear < 100) nYear += nYear >= 90 ? 1900 : 2000;
  // A date field holds four digits of year; a longer one could not be stored.
  if (aPart[0] >= kTooBig || aPart[1] >= kTooBig || nYear > 9999) return {};
  const QDate d(nYear, aPart[1], aPart[0]);
  return d.isValid() ? d : QDate();
}

QString DTOC2(const QDate& dFecha) {
  if (!dFecha.isValid()) return QString(8, QLatin1Char(' '));
  return dFecha.toString(QStringLiteral("dd/MM/yy"));
}

bool EDITFECHATEXTO(QString* cTexto) {
  if (cTexto == nullptr) return false;
  if (IsBlank(*cTexto)) return true;
  const QString cYear = QString::number(FECHAHOY().year());
  const QString cFecha = SplitDate(JoinDate(*cTexto, cYear), cYear);
  if (cFecha.isEmpty()) return false;
  const QDate d = TEXTTODATE(cFecha);
  if (!d.isValid()) return false;
  *cTexto = DTOC2(d);
  return true;
}

bool EDITFECHA(QLineEdit* oEdit) {
  if (oEdit == nullptr) return false;
  QString cTexto = oEdit->text();
  if (!EDITFECHATEXTO(&cTexto)) return false;
  if (cTexto != oEdit->text()) oEdit->setText(cTexto);
  return true;
}

bool EDITHORA(QLineEdit* oEdit) {
  if (oEdit == nullptr) return false;
  const QString cTexto = oEdit->text();
  if (IsBlank(cTexto)) return true;
  const QChar c0 = QLatin1Char('0');
  QString t = cTexto;
  if (IsTimeSep(At(t, 2))) {
    t = QString(c0) + At(t, 1) + t.mid(2, 2).rightJustified(2, c0);
  } else if (IsTimeSep(At(t, 3))) {
    t = t.left(2) + t.mid(3, 2).rightJustified(2, c0);
  }
  QString cHora;
  if (t.size() <= 2) {
    cHora = t.rightJustified(2, c0) + QStringLiteral(":00");
  } else if (t.size() == 3) {
    cHora = QString(c0) + At(t, 1) + QLatin1Char(':') + t.mid(1, 2);
  } else if (t.size() == 4) {
    cHora = t.left(2) + QLatin1Char(':') + t.mid(2, 2);
  } else {
    return false;
  }
  oEdit->setText(cHora);
  // Only digits make a time: "9a" would otherwise pass as 09:00 and be stored as "9a".
  const QString cHH = cHora.left(2);
  const QString cMM = cHora.mid(3, 2);
  if (!AllDigits(cHH) || !AllDigits(cMM)) return false;
  return LeadingNumber(cHH) <= 23 && LeadingNumber(cMM) <= 59;
}

QString DIA(int nDia) {
  static const char* const aDias[] = {"Domingo", "Lunes",   "Martes", "Miércoles",
                                      "Jueves",  "Viernes", "Sábado"};
  if (nDia < 1 || nDia > 7) return {};
  return QString::fromUtf8(aDias[nDia - 1]);
}

QString DIA(const QDate& dFecha) {
  // dayOfWeek counts Monday as 1 and Sunday as 7; the names start on Sunday.
  return dFecha.isValid() ? DIA(dFecha.dayOfWeek() % 7 + 1) : QString();
}

QString MES(int nMes) {
  static const char* const aMeses[] = {"Enero",      "Febrero", "Marzo",     "Abril",
                                       "Mayo",       "Junio",   "Julio",     "Agosto",
                                       "Septiembre", "Octubre", "Noviembre", "Diciembre"};
  if (nMes < 1 || nMes > 12) return {};
  return QString::fromUtf8(aMeses[nMes - 1]);
}

QString MES(const QDate& dFecha) { return dFecha.isValid() ? MES(dFecha.month()) : QString(); }
