/*
 * "Otra ganadería" binds the shared code dialog to the GANADERIA catalogue with the farm lookup,
 * and keeps a show hook of its own type.
 */
#include "catalogues/frm_lee_ganaderia.h"

#include "lib/lee_codigos.h"
#include "lib/show_hook.h"

TFrmLeeGanaderia::TFrmLeeGanaderia(QWidget* oParent)
    : TFrmLeeCodigo(oParent, {QString::fromUtf8("Otra ganadería"),
                              QString::fromUtf8("Sigla ganadería:"),
                              "GANADERIA", 252, 120, &LEEGANADERIA}) {
  // oSigla aliases the edit created by the base dialog.
  oSigla = oEdit;
}

void TFrmLeeGanaderia::ArmaShowHook() {
  TShowHook<TFrmLeeGanaderia>::Arm(this);
}

void TFrmLeeGanaderia::SetShowHook(std::function<void(TFrmLeeGanaderia*)> bHook) {
  TShowHook<TFrmLeeGanaderia>::Set(std::move(bHook));
}

QString LEEOTRAGANADERIA(QWidget* oOwner) {
  TFrmLeeGanaderia oForm(oOwner);
  // Two blanks come back both when the catalogue is closed and for any result other than kAceptar.
  if (!oForm.Abierta() || oForm.exec() != TFrmLeeCodigo::kAceptar) return QStringLiteral("  ");
  return oForm.Codigo();
}
