// "Eventos": the other events a diary entry may carry in place of a farm, in code
// order, and their editor "Edición de eventos". Read only unless supervisor mode is
// on: Insert, Delete, Enter and a double click need it, and lEdit.
#pragma once

#include <functional>

#include "catalogues/frm_var_codigo_edit.h"
#include "catalogues/frm_var_codigos.h"

class TFrmVarEventos : public TFrmVarCodigos {
  Q_OBJECT

 public:
  explicit TFrmVarEventos(QWidget* oParent = nullptr);

  xb::Dataset* oDbfEvento = nullptr;

  bool Permite(TAccion) const override;

 protected:
  void Editor(bool lAlta) override;
};

class TFrmVarEventosEdit : public TFrmVarCodigoEdit {
  Q_OBJECT

 public:
  TFrmVarEventosEdit(TFrmVarLista* oLista, bool lAlta);

  int exec() override;
  // Tests type into the editor through this: the hook runs inside exec, once the
  // editor is on screen. Pass {} to remove it.
  static void SetShowHook(std::function<void(TFrmVarEventosEdit*)> bHook);
};

// Brings the open event list to the front, or opens one owned by oParent with lEdit
// set. Returns the window opened, or nullptr.
TFrmVarEventos* MNUVAREVENTOS(QWidget* oParent);
// The editor over the list's dataset, modal: adding (lAlta) or changing the record
// under the cursor. kAceptar or kCancelar.
int EVENTOSEDIT(TFrmVarLista* oLista, bool lAlta);
