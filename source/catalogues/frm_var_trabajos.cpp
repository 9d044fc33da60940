#include "catalogues/frm_var_trabajos.h"

#include "catalogues/frm_var_ficha.h"
#include "data/file_dat.h"
#include "lib/app_data.h"
#include "lib/open_forms.h"
#include "lib/show_hook.h"
#include "qt/browse.h"

TFrmVarTrabajos::TFrmVarTrabajos(QWidget* oParent)
    : TFrmVarLista(oParent, {QStringLiteral("Trabajos"), FILEDAT("TRABAJO").cFileDat,
                             FILEDAT("TRABAJO").cFileInd, 400, 250, true}) {
  setObjectName(QStringLiteral("FrmVarTrabajos"));
  oDbfTrabajo = oDbf.get();
  oBrowse->AddColumn(QString::fromUtf8("Código"), 60, Qt::AlignHCenter)->SetField("CODIGO");
  oBrowse->AddColumn(QString::fromUtf8("Descripción"), 306)->SetField("NOMBRE");
  FormInitialize();
}

bool TFrmVarTrabajos::Permite(TAccion nAccion) const {
  if (nAccion == kDobleClick) return lEdit && AppData().lSupervisor;
  return lEdit;
}

void TFrmVarTrabajos::Editor(bool lAlta) { TRABAJOSEDIT(this, lAlta); }

QString TFrmVarTrabajos::PreguntaBorrar() {
  return QString::fromUtf8("¿Borrar el código de trabajo ") + CAMPOTXT(oDbf.get(), "CODIGO") +
         QStringLiteral("  ") + CAMPOTXT(oDbf.get(), "NOMBRE").trimmed() + QStringLiteral("?");
}

TFrmVarTrabajosEdit::TFrmVarTrabajosEdit(TFrmVarLista* oLista, bool lAlta)
    : TFrmVarCodigoEdit(oLista, lAlta, QString::fromUtf8("Edición de trabajos"),
                        QString::fromUtf8("Código de trabajo ya existente")) {}

int TFrmVarTrabajosEdit::exec() {
  TShowHook<TFrmVarTrabajosEdit>::Arm(this);
  return QDialog::exec();
}

void TFrmVarTrabajosEdit::SetShowHook(std::function<void(TFrmVarTrabajosEdit*)> bHook) {
  TShowHook<TFrmVarTrabajosEdit>::Set(std::move(bHook));
}

TFrmVarTrabajos* MNUVARTRABAJOS(QWidget* oParent) {
  if (MUESTRAFORM("TFrmVarTrabajos")) return nullptr;
  auto* oForm = new TFrmVarTrabajos(oParent);
  oForm->lEdit = true;
  oForm->show();
  return oForm;
}

int TRABAJOSEDIT(TFrmVarLista* oLista, bool lAlta) {
  TFrmVarTrabajosEdit oForm(oLista, lAlta);
  return oForm.exec();
}
