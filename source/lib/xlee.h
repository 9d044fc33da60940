// The lookup of an edit field: small picture buttons right of the edit, bound to the
// keys F9, F8 and F7, that open a picker (a list, a word search, a calendar) and put
// what the user picks into the edit. The lookup never checks the value: the host
// form's exit check of the edit does, once the focus moves on.
//
//   +----------+--+--+--+
//   | oPadre   |F9|F8|F7|   20 x 20 each, top at the edit's top, in the edit's
//   +----------+--+--+--+   parent, outside the tab order; any of them may be absent
//
// The lookup belongs to its edit (a child object of it, found with XLee::Of) and lives
// as long as the edit. It follows the edit: moving or resizing the edit moves the
// buttons, hiding and showing the edit hides and shows them.
//
// A field's exit check skips its work when the focus went to one of the field's own
// buttons, so that clicking a button is not leaving the field:
//   if (ESBTNLEE(oCodigo, QApplication::focusWidget())) return;
// nor is the focus going to a popup (the calendar) or to another window for a while:
// DEJACAMPO tells both apart from the user's leaving the field.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>

class QAbstractButton;
class QFocusEvent;
class QKeyEvent;
class QLineEdit;
class QToolButton;
class QWidget;

namespace xb {
class Dataset;
}

class XLee : public QObject {
  Q_OBJECT

 public:
  // Attaches a new lookup to the edit, with no button yet. oDbf is the catalogue the
  // pickers browse (none for dates); with oAceptar, a pick accepts the host form at
  // once (lSalir). An edit has one lookup: a second Create replaces the first.
  static XLee* Create(QLineEdit* oPadre, QWidget* oFrm, xb::Dataset* oDbf = nullptr,
                      QAbstractButton* oAceptar = nullptr);
  // The edit's lookup, or nullptr.
  static XLee* Of(const QLineEdit* oPadre);

  ~XLee() override;

  QPointer<QWidget> oFrm;
  QPointer<QLineEdit> oPadre;
  QPointer<QToolButton> oBtnF9;
  QPointer<QToolButton> oBtnF8;
  QPointer<QToolButton> oBtnF7;
  xb::Dataset* oDbf = nullptr;
  QPointer<QAbstractButton> oAceptar;
  bool lSalir = false;

  // Creates the button of that key with the picture of that name (CNFIMG is the
  // caller's business) running bAction when clicked; replaces an earlier one.
  QToolButton* SetBtnF9(const QString& cImagen, std::function<void()> bAction);
  QToolButton* SetBtnF8(const QString& cImagen, std::function<void()> bAction);
  QToolButton* SetBtnF7(const QString& cImagen, std::function<void()> bAction);

  // True when the control is one of this lookup's buttons.
  bool EsBtnLee(const QWidget* oControl) const;
  // Enables or disables the edit and its buttons together.
  void ActivarLee(bool lActivar = true);

  // The edit's key handler: Enter presses the accept button when lSalir is set; F9, F8
  // and F7 press their button when it exists. Returns true when the key was used.
  virtual bool DefKeys(QKeyEvent* oKey);
  // A host form may take the edit's keys itself (and pass the lookup keys on to
  // DefKeys); {} gives them back to DefKeys.
  void SetKeyDown(std::function<bool(QKeyEvent*)> bKeyDown);

  // What every picker does with its answer. Elige puts the picked text into the edit;
  // then, with lSalir, it presses the accept button, otherwise it gives the focus to
  // the edit and moves it on to the next control, so that the edit's exit check runs
  // on the new value. Cancela gives the focus back to the edit. When the picker left
  // the form without the activation, both ask for it back, and the focus moves on
  // when it comes (the form's own focus is the edit until then).
  void Elige(const QString& cValor);
  void Cancela();

 protected:
  XLee(QLineEdit* oPadre, QWidget* oFrm, xb::Dataset* oDbf, QAbstractButton* oAceptar);
  bool eventFilter(QObject* oWatched, QEvent* oEvent) override;

 private:
  QToolButton* NewBtn(QPointer<QToolButton>& oBtn, int nSlot, const QString& cImagen,
                      std::function<void()> bAction);
  QToolButton* BtnFor(const QKeyEvent* oKey) const;
  void PlaceButtons();
  bool VuelveAlForm();
  void SiguienteCampo();
  void ShowButtons(bool lVisible);

  std::function<bool(QKeyEvent*)> bKeyDown_;
  bool lSiguiente_ = false;  // move on from the edit once the form is active again
};

// The edit's lookup answers for it; false for an edit without one.
bool ESBTNLEE(const QLineEdit* oPadre, const QWidget* oControl);
// For the edit's FocusOut event: true when the user left the field for another control
// of its window; false when the focus went to one of the field's lookup buttons, to a
// popup, or away with its window.
bool DEJACAMPO(const QLineEdit* oPadre, const QFocusEvent* oEvent);
void ACTIVARLEE(QLineEdit* oPadre);
void DESACTIVARLEE(QLineEdit* oPadre);
