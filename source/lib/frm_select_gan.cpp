/*
 * Adds the farm columns and a farm code taken on Aceptar to the shared picker; the dataset, the
 * grid, the placing of rows and exec all come from TFrmSelect.
 */
#include "lib/frm_select_gan.h"

#include "dataset/dataset.h"
#include "lib/show_hook.h"
#include "qt/text_codec.h"

TFrmSelectGan::TFrmSelectGan(QWidget* oParent)
    : TFrmSelect(oParent, QString::fromUtf8("Seleccionar ganadería"),
                 {QStringLiteral("Sigla"), "Sigla", 50, Qt::AlignHCenter},
                 {QStringLiteral("Ganadero"), "Ganadero", 228, Qt::AlignLeft}) {}

void TFrmSelectGan::BtnAceptarClick() {
  if (!HayRegistro()) return;
  // Read before done, while the dataset still stands on the chosen record, and converted with
  // xb::qt::FromAnsi.
  Cargo = xb::qt::FromAnsi(oDbf->FieldGet("SIGLA").str);
  done(kAceptar);
}

void TFrmSelectGan::ArmaShowHook() {
  // Arming this class's hook means a test that sets TFrmSelectGan's hook answers this picker, not
  // TFrmSelect's.
  TShowHook<TFrmSelectGan>::Arm(this);
}

void TFrmSelectGan::SetShowHook(std::function<void(TFrmSelectGan*)> bHook) {
  TShowHook<TFrmSelectGan>::Set(std::move(bHook));
}
