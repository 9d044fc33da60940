#include "data/jornel_borra.h"

#include "data/historial_dias.h"
#include "data/notes_store.h"
#include "dataset/dataset.h"

bool BORRAJORNEL(xb::Dataset* oDbf) {
  if (oDbf == nullptr || !oDbf->active() || oDbf->Eof()) return false;
  // The key as stored now: another seat may have given the entry a note meanwhile.
  const uint32_t nRecno = oDbf->RecNo();
  oDbf->Refresh();
  if (oDbf->Eof() || oDbf->RecNo() != nRecno) return false;
  std::string cClave = oDbf->FieldGet("NOTAS").str;
  // With the history, the deletion's line keeps the note's number and the note stays
  // in the store while the entry can be brought back (HISTPURGA frees it later).
  const bool lGuarda = static_cast<bool>(oDbf->on_write);
  if (!oDbf->Delete()) return false;
  if (lGuarda) {
    HISTPURGADIARIA();
    return true;
  }
  cClave.resize(4, ' ');
  if (cClave != kNoNote) {
    auto oDbt = TDbt::Abre("Notas.dat", "Notas.ind");
    oDbt->Graba(cClave, "");
    oDbt->Close();
  }
  return true;
}
