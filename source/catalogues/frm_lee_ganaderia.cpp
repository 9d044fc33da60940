#include "catalogues/frm_lee_ganaderia.h"

#include "lib/lee_codigos.h"

namespace {

std::function<void(TFrmLeeGanaderia*)>& ShowHook() {
  static std::function<void(TFrmLeeGanaderia*)> hook;
  return hook;
}

}  // namespace

TFrmLeeGanaderia::TFrmLeeGanaderia(QWidget* oParent)
    : TFrmLeeCodigo(oParent, {QString::fromUtf8("Otra ganadería"),
                              QString::fromUtf8("Sigla ganadería:"),
                              "GANADERIA", 252, 120, &LEEGANADERIA}) {
  oSigla = oEdit;
}

void TFrmLeeGanaderia::ArmaShowHook() {
  if (!ShowHook()) return;
  QMetaObject::invokeMethod(
      this, [this] { if (ShowHook()) ShowHook()(this); }, Qt::QueuedConnection);
}

void TFrmLeeGanaderia::SetShowHook(std::function<void(TFrmLeeGanaderia*)> bHook) {
  ShowHook() = std::move(bHook);
}

QString LEEOTRAGANADERIA(QWidget* oOwner) {
  TFrmLeeGanaderia oForm(oOwner);
  if (!oForm.Abierta() || oForm.exec() != TFrmLeeCodigo::kAceptar) return QStringLiteral("  ");
  return oForm.Codigo();
}
