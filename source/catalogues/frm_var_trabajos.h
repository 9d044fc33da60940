// "Trabajos": the kinds of work a visit is booked for, in code order, and their
// editor "Edición de trabajos". Insert, Delete and Enter work while lEdit is set; a
// double click edits only in supervisor mode as well.
#pragma once

#include <functional>

#include "catalogues/frm_var_codigo_edit.h"
#include "catalogues/frm_var_codigos.h"

class TFrmVarTrabajos : public TFrmVarCodigos {
  Q_OBJECT

 public:
  explicit TFrmVarTrabajos(QWidget* oParent = nullptr);

  xb::Dataset* oDbfTrabajo = nullptr;

  bool Permite(TAccion nAccion) const override;

 protected:
  void Editor(bool lAlta) override;
};

class TFrmVarTrabajosEdit : public TFrmVarCodigoEdit {
  Q_OBJECT

 public:
  TFrmVarTrabajosEdit(TFrmVarLista* oLista, bool lAlta);

  int exec() override;
  // Tests type into the editor through this: the hook runs inside exec, once the
  // editor is on screen. Pass {} to remove it.
  static void SetShowHook(std::function<void(TFrmVarTrabajosEdit*)> bHook);
};

// Brings the open job list to the front, or opens one owned by oParent with lEdit
// set. Returns the window opened, or nullptr.
TFrmVarTrabajos* MNUVARTRABAJOS(QWidget* oParent);
// The editor over the list's dataset, modal: adding (lAlta) or changing the record
// under the cursor. kAceptar or kCancelar.
int TRABAJOSEDIT(TFrmVarLista* oLista, bool lAlta);
