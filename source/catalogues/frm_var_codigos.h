// The list window of a code-and-name catalogue (jobs, events): client area 400 x 250,
// oBrowse with "Código" (CODIGO, centred, 60) and "Descripción" (NOMBRE, 306), in
// code order, and the supervisor label. The delete question names the catalogue:
// "¿Borrar el código de trabajo 01  Inseminación?".
#pragma once

#include "catalogues/frm_var_lista.h"

class TFrmVarCodigos : public TFrmVarLista {
  Q_OBJECT

 protected:
  // cAlias: of the table catalogue; cQue: what a code stands for ("trabajo").
  TFrmVarCodigos(QWidget* oParent, const QString& cTitulo, const std::string& cAlias,
                 const QString& cQue);
  QString PreguntaBorrar() override;

 private:
  QString cQue_;
};
