// The dialog that asks where a file the program writes goes: the folder of the last
// file saved through it in this session, or the data folder (the working directory)
// before any; the name proposed, the extension added when the name has none. Tests
// answer it through its show hook.
#pragma once

#include <QFileDialog>
#include <QString>

class TFrmGuardaComo : public QFileDialog {
  Q_OBJECT

 public:
  // cFiltro as Qt writes it ("Documentos PDF (*.pdf)"); cSufijo without the dot.
  TFrmGuardaComo(const QString& cTitulo, const QString& cFiltro, const QString& cSufijo,
                 const QString& cPropuesto, QWidget* oParent = nullptr);
  int exec() override;

  // The path chosen; "" when the user cancelled.
  static QString Pide(QWidget* oParent, const QString& cTitulo, const QString& cFiltro,
                      const QString& cSufijo, const QString& cPropuesto);

  // The folder of the last file chosen; "" before any (tests clear it).
  static QString& UltimaCarpeta();
  // Where the dialog opens: that folder while it exists, else the working directory.
  static QString CarpetaInicial();
};
