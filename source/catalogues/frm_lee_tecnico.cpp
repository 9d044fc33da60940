/*
 * "Otro técnico" binds the shared code dialog to the VET catalogue with the technician lookup, in
 * a wider dialog, and keeps a show hook of its own type.
 */
#include "catalogues/frm_lee_tecnico.h"

#include "lib/lee_codigos.h"
#include "lib/show_hook.h"

TFrmLeeTecnico::TFrmLeeTecnico(QWidget* oParent)
    : TFrmLeeCodigo(oParent, {QString::fromUtf8("Otro técnico"),
                              QString::fromUtf8("Código del técnico:"),
                              "VET", 272, 140, &LEETECNICO}) {
  // oCodigo aliases the edit created by the base dialog.
  oCodigo = oEdit;
}

void TFrmLeeTecnico::ArmaShowHook() {
  TShowHook<TFrmLeeTecnico>::Arm(this);
}

void TFrmLeeTecnico::SetShowHook(std::function<void(TFrmLeeTecnico*)> bHook) {
  TShowHook<TFrmLeeTecnico>::Set(std::move(bHook));
}

QString LEEOTROTECNICO(QWidget* oOwner) {
  TFrmLeeTecnico oForm(oOwner);
  // Two blanks come back both when the catalogue is closed and for any result other than kAceptar.
  if (!oForm.Abierta() || oForm.exec() != TFrmLeeCodigo::kAceptar) return QStringLiteral("  ");
  return oForm.Codigo();
}
