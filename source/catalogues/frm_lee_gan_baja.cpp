#include "catalogues/frm_lee_gan_baja.h"

#include "lib/lee_codigos.h"

namespace {

std::function<void(TFrmLeeGanBaja*)>& ShowHook() {
  static std::function<void(TFrmLeeGanBaja*)> hook;
  return hook;
}

}  // namespace

TFrmLeeGanBaja::TFrmLeeGanBaja(QWidget* oParent)
    : TFrmLeeCodigo(oParent, {QString::fromUtf8("Otra ganadería de baja"),
                              QString::fromUtf8("Sigla ganadería:"),
                              "GANBAJA", 252, 120, &LEEGANADERIA}) {
  oSigla = oEdit;
}

void TFrmLeeGanBaja::ArmaShowHook() {
  if (!ShowHook()) return;
  QMetaObject::invokeMethod(
      this, [this] { if (ShowHook()) ShowHook()(this); }, Qt::QueuedConnection);
}

void TFrmLeeGanBaja::SetShowHook(std::function<void(TFrmLeeGanBaja*)> bHook) {
  ShowHook() = std::move(bHook);
}

QString LEEOTRAGANBAJA(QWidget* oOwner) {
  TFrmLeeGanBaja oForm(oOwner);
  if (!oForm.Abierta() || oForm.exec() != TFrmLeeCodigo::kAceptar) return QStringLiteral("  ");
  return oForm.Codigo();
}
