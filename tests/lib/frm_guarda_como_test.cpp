// Where the save dialogs of the CSV list, the calendar and the PDF file open: the data
// folder (the working directory) at first, then the folder of the last file saved in
// the session, and the data folder again when that folder is gone.
#include "lib/frm_guarda_como.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>

#include "lib/frm_preview.h"
#include "lib/show_hook.h"
#include "temp_dir.h"

namespace {

// The working directory moved to a folder for one test, and back.
struct EnCarpeta {
  explicit EnCarpeta(const QString& path) : before(QDir::currentPath()) { QDir::setCurrent(path); }
  ~EnCarpeta() { QDir::setCurrent(before); }
  QString before;
};

TEST(GuardaComo, OpensInTheDataFolderThenInTheLastFolderUsed) {
  jtest::TempDir datos, otra;
  const QString cDatos = QFileInfo(QString::fromStdString(datos.path())).canonicalFilePath();
  const QString cOtra = QFileInfo(QString::fromStdString(otra.path())).canonicalFilePath();
  const QString cBorrada = cOtra + "/borrada";
  ASSERT_TRUE(QDir().mkpath(cBorrada));
  EnCarpeta en(cDatos);
  TFrmGuardaComo::UltimaCarpeta().clear();

  struct Paso {
    const char* what;
    bool pdf;              // the preview's PDF dialog rather than the CSV or calendar one
    QString answer;        // the file chosen; "" cancels
    QString opened_in;     // where the dialog opened
  };
  const Paso pasos[] = {
      {"first save of the session", false, cBorrada + "/lista.csv", cDatos},
      {"the folder of that file", true, "", cBorrada},
      {"a cancelled dialog changes nothing", false, cOtra + "/cal.ics", cBorrada},
      {"the PDF dialog follows the others", true, cOtra + "/informe.pdf", cOtra},
      {"and they follow it", false, "", cOtra},
  };
  for (const Paso& p : pasos) {
    SCOPED_TRACE(p.what);
    QString opened;
    auto answer = [&](QFileDialog* f) {
      opened = f->directory().absolutePath();
      if (p.answer.isEmpty()) {
        QMetaObject::invokeMethod(f, "reject");
      } else {
        f->selectFile(p.answer);
        QMetaObject::invokeMethod(f, "accept");
      }
    };
    if (p.pdf) {
      TShowHook<TFrmGuardaPdf>::Set(answer);
      TFrmGuardaPdf f("documento.pdf");
      f.exec();
      TShowHook<TFrmGuardaPdf>::Set({});
    } else {
      TShowHook<TFrmGuardaComo>::Set(answer);
      EXPECT_EQ(TFrmGuardaComo::Pide(nullptr, "Exportar", "CSV (*.csv)", "csv", "x.csv").toStdString(),
                p.answer.toStdString());
      TShowHook<TFrmGuardaComo>::Set({});
    }
    EXPECT_EQ(opened.toStdString(), p.opened_in.toStdString());
  }

  // The last folder is gone: the data folder again.
  ASSERT_TRUE(QDir(cOtra).removeRecursively());
  QString opened;
  TShowHook<TFrmGuardaComo>::Set([&](TFrmGuardaComo* f) {
    opened = f->directory().absolutePath();
    QMetaObject::invokeMethod(f, "reject");
  });
  EXPECT_EQ(TFrmGuardaComo::Pide(nullptr, "Exportar", "CSV (*.csv)", "csv", "x.csv"), "");
  TShowHook<TFrmGuardaComo>::Set({});
  EXPECT_EQ(opened.toStdString(), cDatos.toStdString());
  TFrmGuardaComo::UltimaCarpeta().clear();
}

}  // namespace
