// The exit checks of a dialog's edit fields, as the forms run them.
//
// A field's check runs when the focus leaves the field for another control of the
// same window (DEJACAMPO: not for the field's own lookup buttons, a popup or another
// window), unless that control is one of the field's exceptions (the dialog's
// Cancel button). The check receives the control that is getting the focus, shows
// its own notice and returns false to keep the focus in the field: the focus then
// goes back there quietly, so that the control which had just received it runs no
// check of its own on the way out.
//
// The accept button is different: a click on it, or its access key, goes on with its
// own work even when the check of the field being left fails, so the check cannot
// run on the way out (it would report, and the button would still be pressed). It
// runs when the button asks for it, Acepta(), at the point of its work where a
// field's value must be sound; the button stops there when it fails.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <vector>

class QLineEdit;
class QWidget;

class TExitChecks : public QObject {
  Q_OBJECT

 public:
  using TCheck = std::function<bool(QWidget* oSiguiente)>;

  // The checks of the edits of oForm (its parent).
  explicit TExitChecks(QWidget* oForm);

  void Add(QLineEdit* oCampo, TCheck bCheck, const QList<QWidget*>& aExcepto = {});
  void SetAceptar(QWidget* oBoton);

  // Runs the check of the field the user is leaving for the accept button: the one
  // that has the focus, or the one left for the button by a click or its access key.
  // False when it fails (the focus is then back in the field).
  bool Acepta();

  // Moves the focus without running the check of the field that loses it.
  void Enfoca(QWidget* oControl);

 protected:
  bool eventFilter(QObject* oWatched, QEvent* oEvent) override;

 private:
  struct TCampo {
    // Compared as an address only: a field being destroyed is no QLineEdit any more.
    QLineEdit* oCampo;
    QPointer<QObject> oVivo;
    TCheck bCheck;
    QList<QPointer<QWidget>> aExcepto;
  };
  TCampo* Busca(const QObject* oCampo);
  bool Ejecuta(TCampo& c, QWidget* oSiguiente);

  QPointer<QWidget> oForm_;
  QPointer<QWidget> oAceptar_;
  std::vector<TCampo> aCampos_;
  QObject* oPendiente_ = nullptr;  // left for the accept button, not checked yet
  bool lQuieto_ = false;
};
