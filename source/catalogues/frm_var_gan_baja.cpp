/*
 * The retired-farm view: the shared farm view over the GANBAJA table with the BAJA date shown. It
 * asks for another code through the retired-farm reader.
 */
#include "catalogues/frm_var_gan_baja.h"

#include "catalogues/frm_lee_gan_baja.h"
#include "catalogues/frm_var_ganaderia.h"
#include "data/file_dat.h"
#include "lib/open_forms.h"
#include "lib/qk_messages.h"

TFrmVarGanBaja::TFrmVarGanBaja(QWidget* oParent)
    : TFrmVarGanFicha(oParent, {QString::fromUtf8("Datos de las ganaderías de baja"), "GANBAJA", true}) {
  setObjectName(QStringLiteral("FrmVarGanBaja"));
  oDbfGanBaja = oDbfGan.get();
}

QString TFrmVarGanBaja::PideCodigo() { return LEEOTRAGANBAJA(this); }

TFrmVarGanBaja* MNUVARGANBAJA(QWidget* oParent) {
  // When MUESTRAFORM finds this view already open, no second one is made and nullptr is returned.
  if (MUESTRAFORM("TFrmVarGanBaja")) return nullptr;
  if (!EXISTETABLA(FILEDAT("GANBAJA").cFileDat)) {
    ERROR(QStringList{QString::fromUtf8("No existe el fichero de ganaderías de baja"), SEIMPORTA()});
    return nullptr;
  }
  auto* oForm = new TFrmVarGanBaja(oParent);
  oForm->show();
  return oForm;
}
