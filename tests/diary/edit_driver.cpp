#include "edit_driver.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "diary/frm_jornel_edit.h"
#include "diary/her_entradas_blanco.h"
#include "diary_fixture.h"

namespace dtest {

namespace {

template <typename TForm>
void Ejecuta(TForm* f, const std::function<void(TForm*)>& gesture, Visto* visto) {
  ++visto->opened;
  // A dialog over another window counts as active for QWindow as soon as its owner is;
  // the keys reach it only once it is the application's active window.
  Activa(f);
  gesture(f);
  visto->stayed_open = f->isVisible();
  visto->focus = f->focusWidget();
  if (f->isVisible()) f->oBtnCancelar->click();
  if (f->isVisible()) f->done(-1);
}

}  // namespace

EnEditor::EnEditor(std::function<void(TFrmJornelEdit*)> gesture) : gesture_(std::move(gesture)) {
  TFrmJornelEdit::SetShowHook([this](TFrmJornelEdit* f) { Ejecuta(f, gesture_, &visto); });
}

EnEditor::~EnEditor() { TFrmJornelEdit::SetShowHook({}); }

EnBlanco::EnBlanco(std::function<void(TMnuHerEntradasEnBlanco*)> gesture)
    : gesture_(std::move(gesture)) {
  TMnuHerEntradasEnBlanco::SetShowHook(
      [this](TMnuHerEntradasEnBlanco* f) { Ejecuta(f, gesture_, &visto); });
}

EnBlanco::~EnBlanco() { TMnuHerEntradasEnBlanco::SetShowHook({}); }

std::map<std::string, std::string> CamposDe(uint32_t recno) {
  std::map<std::string, std::string> out;
  for (const char* f : {"FECHA", "HORA", "EVENTO", "TRABAJO", "CONTROLA", "ESTADO", "PROTOCOLO",
                        "ESPONJAS", "ENVIADO", "NUMERO", "TIPOINSEM", "CONFIRMADO", "NOTAS"}) {
    out[f] = Campo("Jornel.dat", recno, f);
  }
  return out;
}

}  // namespace dtest
