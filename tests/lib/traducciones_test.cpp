// Qt's own dialogs in Spanish: every text Qt looks up while the preview's printer
// dialog (with its options and its properties: page and advanced tabs) and the save
// dialog for a PDF file are built and shown is found in Qt's Spanish translation or
// in the program's own; and what the user reads there is Spanish.
#include "lib/traducciones.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLibraryInfo>
#include <QLocale>
#include <QPrinter>
#include <QPushButton>
#include <QSet>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include "lib/frm_preview.h"
#include "lib/show_hook.h"
#include "screens.h"

namespace {

// Answers nothing and keeps every lookup it is asked: installed after the others, Qt
// asks it first.
class Registro : public QTranslator {
 public:
  struct Texto {
    QByteArray context, source, disambiguation;
    bool operator==(const Texto& o) const = default;
  };
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char* disambiguation, int) const override {
    Texto t{context, source, disambiguation};
    if (!textos.contains(t)) textos << t;
    return {};
  }
  mutable QList<Texto> textos;
};

// The printer dialog as the preview's "Seleccionar impresora" opens it, with its
// options shown, and its properties dialog opened over it (the page tab shown, then
// the advanced one). `visto` runs on each.
void AbreDialogos(const std::function<void(QWidget*, const char*)>& visto) {
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  TFrmPrintDialog dialog(&printer);
  dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
  dialog.setMinMax(1, 5);
  dialog.setFromTo(1, 5);
  TShowHook<TFrmPrintDialog>::Set([&](TFrmPrintDialog* d) {
    for (QPushButton* b : d->findChildren<QPushButton*>()) {
      if (b->text().contains(">>")) b->click();
    }
    QApplication::processEvents();
    visto(d, "dialogo_imprimir.png");
    if (auto* tabs = d->findChild<QTabWidget*>()) {
      tabs->setCurrentIndex(tabs->count() - 1);
      QApplication::processEvents();
      visto(d, "dialogo_imprimir_opciones.png");
      tabs->setCurrentIndex(0);
    }
    QTimer::singleShot(0, [&] {
      auto* props = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      ASSERT_NE(props, nullptr);
      ASSERT_NE(props, d);
      visto(props, "dialogo_imprimir_propiedades.png");
      if (auto* tabs = props->findChild<QTabWidget*>()) {
        tabs->setCurrentIndex(1);
        QApplication::processEvents();
        visto(props, "dialogo_imprimir_trabajo.png");
      }
      props->reject();
    });
    if (auto* propiedades = d->findChild<QPushButton*>("properties")) propiedades->click();
    d->reject();
  });
  dialog.exec();
  TShowHook<TFrmPrintDialog>::Set({});

  TShowHook<TFrmGuardaPdf>::Set([&](TFrmGuardaPdf* d) {
    QTest::qWait(200);  // the folder's files are listed a moment later
    visto(d, "guardar_pdf.png");
    d->reject();
  });
  TFrmGuardaPdf save("Informe.pdf");
  save.exec();
  TShowHook<TFrmGuardaPdf>::Set({});
}

TEST(Traducciones, QtsDialogsHaveASpanishTextForEverything) {
  ASSERT_TRUE(CARGATRADUCCIONES()) << "the program's own translation is missing from its resources";
  QTranslator qt, propia;
  ASSERT_TRUE(qt.load(QLocale(QLocale::Spanish, QLocale::Spain), "qtbase", "_",
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      << "Qt's Spanish translation (qt6-translations-l10n) is not installed";
  ASSERT_TRUE(propia.load(TRADUCCIONPROPIA()));

  Registro registro;
  QCoreApplication::installTranslator(&registro);
  QStringList visibles;
  AbreDialogos([&](QWidget* w, const char*) {
    for (auto* b : w->findChildren<QAbstractButton*>()) visibles << b->text();
    for (auto* g : w->findChildren<QGroupBox*>()) visibles << g->title();
    for (auto* t : w->findChildren<QTabWidget*>()) {
      for (int i = 0; i < t->count(); ++i) visibles << t->tabText(i);
    }
  });
  QCoreApplication::removeTranslator(&registro);

  ASSERT_FALSE(registro.textos.isEmpty());
  QStringList sin;
  for (const Registro::Texto& t : registro.textos) {
    if (t.source.isEmpty()) continue;
    if (!qt.translate(t.context, t.source, t.disambiguation).isEmpty()) continue;
    if (!propia.translate(t.context, t.source, t.disambiguation).isEmpty()) continue;
    sin << QString::fromUtf8(t.context + " \"" + t.source + "\"");
  }
  EXPECT_TRUE(sin.isEmpty()) << "left in English:\n" << sin.join('\n').toStdString();

  // What the user reads, where Qt's own translation had nothing: the program's words.
  for (const char* texto : {"Impresión a doble cara", "Encuadernación por el lado largo",
                            "Encuadernación por el lado corto", "Páginas", "Avanzadas", "Intercalar"}) {
    EXPECT_TRUE(visibles.contains(QString::fromUtf8(texto))) << texto << "\n" << visibles.join(" | ").toStdString();
  }
  for (const char* english : {"Double Sided Printing", "Long side binding", "Pages", "Advanced", "Off"}) {
    EXPECT_FALSE(visibles.contains(QString::fromUtf8(english))) << english;
  }
}

// Pictures to look at: the printer dialog with its options, its properties (the page
// setup) and the PDF file's save dialog, in Spanish.
TEST(Screenshots, QtsDialogsInSpanish) {
  JTEST_REQUIRE_SCREENS();
  ASSERT_TRUE(CARGATRADUCCIONES());
  AbreDialogos([](QWidget* w, const char* file) { jtest::Shoot(w, file); });
}

}  // namespace
