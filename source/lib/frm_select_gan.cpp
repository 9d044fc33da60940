#include "lib/frm_select_gan.h"

#include "dataset/dataset.h"
#include "qt/text_codec.h"

namespace {

std::function<void(TFrmSelectGan*)>& ShowHook() {
  static std::function<void(TFrmSelectGan*)> hook;
  return hook;
}

}  // namespace

TFrmSelectGan::TFrmSelectGan(QWidget* oParent)
    : TFrmSelect(oParent, QString::fromUtf8("Seleccionar ganadería"),
                 {QStringLiteral("Sigla"), "Sigla", 50, Qt::AlignHCenter},
                 {QStringLiteral("Ganadero"), "Ganadero", 228, Qt::AlignLeft}) {}

void TFrmSelectGan::BtnAceptarClick() {
  if (!HayRegistro()) return;
  Cargo = xb::qt::FromAnsi(oDbf->FieldGet("SIGLA").str);
  done(kAceptar);
}

void TFrmSelectGan::ArmaShowHook() {
  if (!ShowHook()) return;
  QMetaObject::invokeMethod(
      this, [this] { if (ShowHook()) ShowHook()(this); }, Qt::QueuedConnection);
}

void TFrmSelectGan::SetShowHook(std::function<void(TFrmSelectGan*)> bHook) {
  ShowHook() = std::move(bHook);
}
