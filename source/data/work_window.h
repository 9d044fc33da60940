// A window that shows table maintenance at work. The user cannot close it (no system
// menu, Escape and the close box do nothing): stopping half way would leave a table
// closed or half rebuilt. The work closes it with Cierra, and lets it repaint between
// its steps with Repinta.
#pragma once

#include <QDialog>

class TFrmTrabajo : public QDialog {
  Q_OBJECT

 public:
  explicit TFrmTrabajo(QWidget* oParent = nullptr);

  void Cierra();

 public slots:
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* oEvent) override;
  // Lets pending paints through (user input waits), then tells Repintado.
  void Repinta();
  // Tests and screenshots look at the window here, through their class's hook.
  virtual void Repintado() {}

 private:
  bool lCerrando = false;
};
