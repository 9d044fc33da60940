// "Seleccionar": the chooser of a list of rows (a code and a name each). The word
// search opens it when several records match, over itself: the search dialog hides
// while the chooser is open and comes back only when the chooser is cancelled.
//
// Layout in pixels of the client area, "MS Sans Serif" 10, no system menu:
//
//   +--------------------------------------------+  the parent's width W, and
//   | (8,8) oBrowse  W-16 x H-72                 |  H = 94 + 20 x rows (at most 10
//   |   "Código" 70 | "Nombre" 172 (or given)    |  rows' worth), at the parent's
//   |   header 18, rows 20, whole-row highlight  |  left and top: the grid shows
//   |                                            |  every row up to ten
//   |   Aceptar 80x25 (default)  Cancelar 80x25, 20 apart, centred, at H-45
//   +--------------------------------------------+
//
// Aceptar, Enter and a double click on a row take the highlighted row; Cancelar and
// Escape take none.
#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>
#include <functional>

class QPushButton;
class QTableWidget;

class TFrmAElige : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kAceptar = 1;
  static constexpr int kCancelar = 2;

  explicit TFrmAElige(QWidget* oParent = nullptr);

  QTableWidget* oBrowse = nullptr;
  QPushButton* oBtnAceptar = nullptr;
  QPushButton* oBtnCancelar = nullptr;
  int nResultado = 0;  // the row taken, from 1; 0 while none is

  // The rows (code and name each), the headers when not empty, and one width per
  // column; the client area then takes the height for those rows.
  void SetFilas(const QList<QStringList>& aFilas, const QStringList& aCab = {},
                const QList<int>& aAnchos = {});

  void BtnAceptarClick();
  void BtnCancelarClick();

  int exec() override;

  // Tests answer the chooser through this: the hook runs inside exec, once the
  // chooser is on screen. Pass {} to remove it.
  static void SetShowHook(std::function<void(TFrmAElige*)> bHook);

 public slots:
  void reject() override;

 protected:
  void showEvent(QShowEvent* oEvent) override;

 private:
  void CreateForm();
  void FormInitialize();
  void Recoloca();
};

// Opens the chooser over oParent with that title and returns the row taken (from 1),
// or 0 when none was.
int PS_AELIGE(QWidget* oParent, const QString& cTitulo, const QList<QStringList>& aFilas,
              const QStringList& aCab = {}, const QList<int>& aAnchos = {});
