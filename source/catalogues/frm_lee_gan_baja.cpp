/*
 * "Otra ganadería de baja" binds the shared code dialog to the GANBAJA catalogue with the farm
 * lookup, and keeps a show hook of its own type.
 */
#include "catalogues/frm_lee_gan_baja.h"

#include "lib/lee_codigos.h"
#include "lib/show_hook.h"

TFrmLeeGanBaja::TFrmLeeGanBaja(QWidget* oParent)
    : TFrmLeeCodigo(oParent, {QString::fromUtf8("Otra ganadería de baja"),
                              QString::fromUtf8("Sigla ganadería:"),
                              "GANBAJA", 252, 120, &LEEGANADERIA}) {
  // oSigla aliases the edit created by the base dialog.
  oSigla = oEdit;
}

void TFrmLeeGanBaja::ArmaShowHook() {
  TShowHook<TFrmLeeGanBaja>::Arm(this);
}

void TFrmLeeGanBaja::SetShowHook(std::function<void(TFrmLeeGanBaja*)> bHook) {
  TShowHook<TFrmLeeGanBaja>::Set(std::move(bHook));
}

QString LEEOTRAGANBAJA(QWidget* oOwner) {
  TFrmLeeGanBaja oForm(oOwner);
  // Two blanks come back both when the catalogue is closed and for any result other than kAceptar.
  if (!oForm.Abierta() || oForm.exec() != TFrmLeeCodigo::kAceptar) return QStringLiteral("  ");
  return oForm.Codigo();
}
