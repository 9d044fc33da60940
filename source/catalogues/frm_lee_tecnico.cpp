#include "catalogues/frm_lee_tecnico.h"

#include "lib/lee_codigos.h"

namespace {

std::function<void(TFrmLeeTecnico*)>& ShowHook() {
  static std::function<void(TFrmLeeTecnico*)> hook;
  return hook;
}

}  // namespace

TFrmLeeTecnico::TFrmLeeTecnico(QWidget* oParent)
    : TFrmLeeCodigo(oParent, {QString::fromUtf8("Otro técnico"),
                              QString::fromUtf8("Código del técnico:"),
                              "VET", 272, 140, &LEETECNICO}) {
  oCodigo = oEdit;
}

void TFrmLeeTecnico::ArmaShowHook() {
  if (!ShowHook()) return;
  QMetaObject::invokeMethod(
      this, [this] { if (ShowHook()) ShowHook()(this); }, Qt::QueuedConnection);
}

void TFrmLeeTecnico::SetShowHook(std::function<void(TFrmLeeTecnico*)> bHook) {
  ShowHook() = std::move(bHook);
}

QString LEEOTROTECNICO(QWidget* oOwner) {
  TFrmLeeTecnico oForm(oOwner);
  if (!oForm.Abierta() || oForm.exec() != TFrmLeeCodigo::kAceptar) return QStringLiteral("  ");
  return oForm.Codigo();
}
