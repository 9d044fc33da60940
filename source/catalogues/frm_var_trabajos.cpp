/*
 * Fills in the job list and its editor on the shared code-catalogue bases: the list hands its
 * title, table and noun to TFrmVarCodigos, and the editor its title and duplicate message to
 * TFrmVarCodigoEdit. Permite decides the list's keys from lEdit, and Editor opens the job editor
 * modally through TRABAJOSEDIT.
 */
#include "catalogues/frm_var_trabajos.h"

#include "lib/app_data.h"
#include "lib/show_hook.h"

TFrmVarTrabajos::TFrmVarTrabajos(QWidget* oParent)
    : TFrmVarCodigos(oParent, QStringLiteral("Trabajos"), "TRABAJO", QStringLiteral("trabajo")) {
  setObjectName(QStringLiteral("FrmVarTrabajos"));
  oDbfTrabajo = oDbf.get();
}

bool TFrmVarTrabajos::Permite(TAccion nAccion) const {
  // A double click needs lEdit and supervisor mode both; with lEdit set and supervisor mode off,
  // Enter edits but a double click does nothing.
  if (nAccion == kDobleClick) return lEdit && AppData().lSupervisor;
  return lEdit;
}

void TFrmVarTrabajos::Editor(bool lAlta) { TRABAJOSEDIT(this, lAlta); }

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
  return MUESTRALISTA<TFrmVarTrabajos>(oParent, "TFrmVarTrabajos", true);
}

int TRABAJOSEDIT(TFrmVarLista* oLista, bool lAlta) {
  return EDITALISTA<TFrmVarTrabajosEdit>(oLista, lAlta);
}
