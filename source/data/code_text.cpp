/*
 * Turns the codes of diary entries into the texts shown for them, by seeking the codes in the
 * farm, retired-farm, event, job and technician datasets. EVENTOFICHA picks the record that names
 * an entry's code on a day, in this order: an active farm whose ALTA is not later, then the first
 * retired farm whose ALTA..BAJA span covers the day, then an event. EVENTOTXT formats its text
 * from that record. GANADERIABAJA repeats the farm checks and falls back to the retired farm that
 * left last. Every seek goes through SeekCode and leaves the datasets moved.
 */
#include "data/code_text.h"

#include <string>

#include "dataset/dataset.h"
#include "qt/text_codec.h"

namespace {

bool Usable(xb::Dataset* d) { return d != nullptr && d->active(); }

std::string TrimRight(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// The field's text as the user sees it, without its padding.
QString Text(xb::Dataset* d, const char* cField) {
  // Padding blanks are cut before the conversion to QString.
  return xb::qt::FromAnsi(TrimRight(d->FieldGet(cField).str));
}

// Seeks the whole code, padded to the width of the code field: a shorter code must
// not find a longer one that starts with it.
bool SeekCode(xb::Dataset* d, const char* cField, std::string cCode) {
  // False when the field is missing or the dataset has no table behind it. A code wider than the
  // field could never match, so it is refused too.
  const int nPos = d->FieldPos(cField);
  if (nPos < 0 || d->dbf() == nullptr) return false;
  const size_t nWidth = d->dbf()->fields()[nPos].width;
  cCode = TrimRight(std::move(cCode));
  if (cCode.size() > nWidth) return false;
  // For example, with a width of 2, "A" becomes "A " and cannot land on "AB".
  cCode.resize(nWidth, ' ');
  return d->Seek(cCode);
}

// A blank date (0) is earlier than any day.
bool OnOrBefore(int32_t nDate, int32_t nDay) { return nDate <= nDay; }

QString NameFor(const QString& cCodigo, xb::Dataset* d) {
  const std::string cCode = xb::qt::ToAnsi(cCodigo);
  // A blank code or a null or closed dataset gives "" without seeking.
  if (TrimRight(cCode).empty() || !Usable(d)) return {};
  return SeekCode(d, "CODIGO", cCode) ? Text(d, "NOMBRE") : QString();
}

}  // namespace

xb::Dataset* EVENTOFICHA(xb::Dataset* oEntry, xb::Dataset* oFarms, xb::Dataset* oRetired,
                        xb::Dataset* oEvents) {
  if (!Usable(oEntry)) return nullptr;
  // Reads EVENTO, and FECHA as a day number, from the entry's current record.
  return EVENTOFICHA(oEntry->FieldGet("EVENTO").str, oEntry->FieldGet("FECHA").jdn, oFarms,
                     oRetired, oEvents);
}

xb::Dataset* EVENTOFICHA(const std::string& cCode, int32_t nDay, xb::Dataset* oFarms,
                        xb::Dataset* oRetired, xb::Dataset* oEvents) {
  if (TrimRight(cCode).empty()) return nullptr;
  // An active farm counts only from its ALTA on. With ALTA 100 and day 90, the search goes on to
  // the retired farms.
  if (Usable(oFarms) && SeekCode(oFarms, "SIGLA", cCode) &&
      OnOrBefore(oFarms->FieldGet("ALTA").jdn, nDay)) {
    return oFarms;
  }
  if (Usable(oRetired) && SeekCode(oRetired, "SIGLA", cCode)) {
    const std::string cKey = TrimRight(cCode);
    // Walks the records that share the trimmed SIGLA, in index order from the seek. It returns at
    // the first one whose BAJA is on or after the day.
    for (; !oRetired->Eof() && TrimRight(oRetired->FieldGet("SIGLA").str) == cKey;
         oRetired->Skip(1)) {
      if (OnOrBefore(oRetired->FieldGet("ALTA").jdn, nDay) &&
          oRetired->FieldGet("BAJA").jdn >= nDay) {
        return oRetired;
      }
    }
  }
  // Events are tried only when no farm, active or retired, held the code that day.
  if (Usable(oEvents) && SeekCode(oEvents, "CODIGO", cCode)) return oEvents;
  return nullptr;
}

QString EVENTOTXT(xb::Dataset* oEntry, xb::Dataset* oFarms, xb::Dataset* oRetired,
                  xb::Dataset* oEvents) {
  if (!Usable(oEntry)) return {};
  return EVENTOTXT(oEntry->FieldGet("EVENTO").str, oEntry->FieldGet("FECHA").jdn, oFarms,
                   oRetired, oEvents);
}

QString EVENTOTXT(const std::string& cCode, int32_t nDay, xb::Dataset* oFarms,
                  xb::Dataset* oRetired, xb::Dataset* oEvents) {
  if (TrimRight(cCode).empty()) return {};
  xb::Dataset* oFicha = EVENTOFICHA(cCode, nDay, oFarms, oRetired, oEvents);
  // An unknown code comes back trimmed. A known one is shown below exactly as passed, padding
  // included.
  if (oFicha == nullptr) return xb::qt::FromAnsi(TrimRight(cCode));
  return xb::qt::FromAnsi(cCode) + QStringLiteral("  ") +
         Text(oFicha, oFicha == oEvents ? "NOMBRE" : "GANADERO");
}

bool GANADERIABAJA(xb::Dataset* oEntry, xb::Dataset* oFarms, xb::Dataset* oRetired,
                   xb::Dataset* oEvents, QString* cTexto, int32_t* nBaja) {
  if (!Usable(oEntry)) return false;
  return GANADERIABAJA(oEntry->FieldGet("EVENTO").str, oEntry->FieldGet("FECHA").jdn, oFarms, oRetired, oEvents,
                       cTexto, nBaja);
}

bool GANADERIABAJA(const std::string& cCode, int32_t nDay, xb::Dataset* oFarms, xb::Dataset* oRetired,
                   xb::Dataset* oEvents, QString* cTexto, int32_t* nBaja) {
  if (!Usable(oRetired)) return false;
  const std::string cKey = TrimRight(cCode);
  if (cKey.empty()) return false;
  // A code held that day by an active farm is not a retired farm's.
  if (Usable(oFarms) && SeekCode(oFarms, "SIGLA", cCode) &&
      OnOrBefore(oFarms->FieldGet("ALTA").jdn, nDay)) {
    return false;
  }
  if (!SeekCode(oRetired, "SIGLA", cCode)) return false;
  // nHeld is the record number of the retired farm that covered the day. nLast is the one with the
  // greatest BAJA; starting at -1 lets a blank BAJA (0) still be taken. Because only a strictly
  // greater BAJA wins, BAJAs 200, 250, 250 pick the first 250.
  uint32_t nHeld = 0, nLast = 0;
  int32_t nLastBaja = -1;
  for (; !oRetired->Eof() && TrimRight(oRetired->FieldGet("SIGLA").str) == cKey; oRetired->Skip(1)) {
    const int32_t nLeft = oRetired->FieldGet("BAJA").jdn;
    if (OnOrBefore(oRetired->FieldGet("ALTA").jdn, nDay) && nLeft >= nDay) {
      nHeld = oRetired->RecNo();
      break;
    }
    if (nLeft > nLastBaja) {
      nLastBaja = nLeft;
      nLast = oRetired->RecNo();
    }
  }
  if (nHeld == 0) {
    // Not held that day by any retired farm either: an event's code is the event's.
    if (Usable(oEvents) && SeekCode(oEvents, "CODIGO", cCode)) return false;
    nHeld = nLast;
  }
  // Leaves oRetired on the chosen record, so the text and BAJA below are read from it.
  oRetired->GoTo(nHeld);
  if (cTexto != nullptr) {
    *cTexto = xb::qt::FromAnsi(cKey) + QStringLiteral("  ") + Text(oRetired, "GANADERO");
  }
  if (nBaja != nullptr) *nBaja = oRetired->FieldGet("BAJA").jdn;
  return true;
}

// TRABAJOTXT and TECNICOTXT are both the plain CODIGO-to-NOMBRE lookup.
QString TRABAJOTXT(const QString& cCodigo, xb::Dataset* oJobs) { return NameFor(cCodigo, oJobs); }

QString TECNICOTXT(const QString& cCodigo, xb::Dataset* oTechnicians) {
  return NameFor(cCodigo, oTechnicians);
}
