#include "data/make_files.h"

#include "data/busy_mark.h"
#include "data/file_dat.h"
#include "data/frm_make_files.h"
#include "data/notes_store.h"
#include "port/path.h"

namespace {

TCerrarAllForm& CerrarAllForm() {
  static TCerrarAllForm bCerrar = nullptr;
  return bCerrar;
}

void CreaNotas() {
  if (xb::port::Exists("notas.dat")) return;
  auto oHandle = REDDBTCREA("Notas.dat", "Notas.ind");
  REDDBTCIERRA(oHandle.get());
}

// The run shared by both operations: the window, the busy mark, each table of the list
// until one fails, then the notes store whatever happened.
template <typename Step>
void Mantenimiento(const char* cLista, bool lMostrar, Step bPaso) {
  TFrmMakeFiles oForm;
  if (lMostrar) oForm.Muestra();
  if (CerrarAllForm() != nullptr) CerrarAllForm()(&oForm);
  TBusyMark oBusy;
  oForm.Recupera();
  if (!oForm.lCancel) {
    for (const QString& cAlias : ESTRUCTURALIST(cLista)) {
      bPaso(oForm, cAlias.toStdString());
      if (oForm.lCancel) break;
    }
  }
  CreaNotas();
  oBusy.Clear();
  oForm.Cierra();
}

}  // namespace

void SETCERRARALLFORM(TCerrarAllForm bCerrar) { CerrarAllForm() = bCerrar; }

void MAKEFILES() {
  Mantenimiento("ARRAYESTRUCTURAS", true,
                [](TFrmMakeFiles& oForm, const std::string& cAlias) { oForm.Comprueba(cAlias); });
}

void MAKEINDICES(bool lAll) {
  Mantenimiento("ARRAYINDICES", lAll, [lAll](TFrmMakeFiles& oForm, const std::string& cAlias) {
    oForm.CreaIndice(cAlias, lAll);
  });
}
