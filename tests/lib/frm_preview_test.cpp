// The preview over real recorded pages: page counter, zoom, keys, printing to a PDF
// printer and saving as PDF, read back with poppler's pdfinfo and pdftotext.
#include "lib/frm_preview.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTest>

#include "lib/config.h"
#include "lib/frm_imprimiendo.h"
#include "lib/qk_printer.h"
#include "lib/qk_prn.h"
#include "lib/show_hook.h"
#include "msg_answer.h"
#include "screens.h"
#include "temp_dir.h"

namespace {

// Skips the test instead of failing it when either tool is absent; the do/while(0) makes the macro
// one statement, and GTEST_SKIP returns from the function it is used in, so it belongs in the test
// body.
#define REQUIRE_POPPLER()                                                         \
  do {                                                                           \
    if (QStandardPaths::findExecutable("pdfinfo").isEmpty() ||                   \
        QStandardPaths::findExecutable("pdftotext").isEmpty()) {                 \
      GTEST_SKIP() << "pdfinfo and pdftotext (Debian poppler-utils) are needed"; \
    }                                                                            \
  } while (0)

// Waits up to 30 seconds and returns whatever the program wrote, empty if it could not start.
QString RunTool(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(30000);
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Reads the "Pages: N" line; -1 when it is missing, so a failed run never equals a real count.
int PdfPages(const QString& file) {
  const auto m = QRegularExpression("Pages:\\s+(\\d+)").match(RunTool("pdfinfo", {file}));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// -layout keeps each printed line together, and "-" sends the text to standard output.
QString PdfText(const QString& file) { return RunTool("pdftotext", {"-layout", file, "-"}); }

// Five pages of a report, each with its heading and one line naming the page.
std::unique_ptr<TPrnDocumento> Document(int pages = 5,
                                        const QPageLayout& layout = TPrnCanvasLog::DefaultLayout()) {
  // The pages are recorded on a picture canvas with the given layout, and lVentanas off keeps
  // ClosePrint from opening windows, so the helper runs without a user.
  TQkPrn prn(std::make_unique<TPrnCanvasPicture>(layout));
  prn.lVentanas = false;
  SETPRNDEF(prn);
  prn.SetCols({100});
  prn.AbrePrint("Cinco hojas");
  for (int i = 1; i <= pages; ++i) {
    // A break only before the second and later pages makes the page count equal pages; e.g. 5
    // gives four breaks and five pages.
    if (i > 1) prn.SaltaPagina();
    prn.ColLinea();
    prn.ColPrint(QString("Contenido de la hoja %1").arg(i));
  }
  EXPECT_TRUE(prn.ClosePrint());
  // The document is copied out because prn, which holds it, ends with the function.
  return std::make_unique<TPrnDocumento>(*prn.Documento());
}

// Sends the process printer to a PDF file for one test and back to nothing after it.
struct PdfPrinter {
  // The destructor clears only the file name; an empty name is how later tests get the no-printer
  // case.
  explicit PdfPrinter(const QString& file) {
    PRNPRINTER().setOutputFormat(QPrinter::PdfFormat);
    PRNPRINTER().setOutputFileName(file);
  }
  ~PdfPrinter() { PRNPRINTER().setOutputFileName(QString()); }
};

template <class TForm>
struct Hook {
  // Installs the hook run when a form of that type is shown, and removes it when the scope ends,
  // so one test's hook cannot reach the next.
  explicit Hook(std::function<void(TForm*)> hook) { TShowHook<TForm>::Set(std::move(hook)); }
  ~Hook() { TShowHook<TForm>::Set({}); }
};

// The real fonts on the 0.1 mm grid: Arial (Liberation Sans) of 10 points is about
// 3.9 mm high, and the date with the time fits the heading's 25 mm box.
TEST(PictureCanvas, MeasuresTheRealFontsInTenthsOfAMillimetre) {
  TPrnCanvasPicture canvas(TPrnCanvasLog::DefaultLayout());
  // The canvas counts in tenths of a millimetre: A4, 210 by 297 mm, gives 2100 by 2970.
  EXPECT_EQ(canvas.Area(), QSizeF(2100, 2970));
  EXPECT_NEAR(canvas.AltoTexto(), 39.4, 1.5);
  EXPECT_LT(canvas.AnchoTexto("14/12/26  10:30"), 250);
  const double normal = canvas.AnchoTexto("Ganadería");
  canvas.SetFont(TPrnFont{"Arial", 10, true, false});
  EXPECT_GT(canvas.AnchoTexto("Ganadería"), normal);
  canvas.SetFont(TPrnFont{"Arial", 20, false, false});
  // At 20 points a word is about twice its width at 10 points, within one tenth of a millimetre.
  EXPECT_NEAR(canvas.AnchoTexto("Ganadería"), 2 * normal, 1);
}

TEST(Preview, PageCounterAndButtonsFollowThePage) {
  auto doc = Document();
  TPreviewControl control(*doc);
  EXPECT_EQ(control.oRebarBand->text(), "Página 1 de 5");
  EXPECT_FALSE(control.oAccInicio->isEnabled());
  EXPECT_FALSE(control.oAccAnterior->isEnabled());
  EXPECT_TRUE(control.oAccSiguiente->isEnabled());
  EXPECT_TRUE(control.oAccFin->isEnabled());
  control.oAccFin->trigger();
  EXPECT_EQ(control.oRebarBand->text(), "Página 5 de 5");
  EXPECT_FALSE(control.oAccSiguiente->isEnabled());
  EXPECT_FALSE(control.oAccFin->isEnabled());
  EXPECT_TRUE(control.oAccAnterior->isEnabled());
  // 6 is past the last page and 0 is before the first, so both are ignored and page 5 stays.
  control.SetPage(6);  // ignored
  control.SetPage(0);
  EXPECT_EQ(control.nPage(), 5);
  control.oAccAnterior->trigger();
  EXPECT_EQ(control.oRebarBand->text(), "Página 4 de 5");
  // The keys go to the page widget: Home goes to the first page, PageDown one page on.
  QTest::keyClick(control.oPreviewPage, Qt::Key_Home);
  EXPECT_EQ(control.nPage(), 1);
  QTest::keyClick(control.oPreviewPage, Qt::Key_PageDown);
  EXPECT_EQ(control.oRebarBand->text(), "Página 2 de 5");
}

TEST(Preview, ZoomStepsThroughTheList) {
  auto doc = Document(1);
  TPreviewControl control(*doc);
  EXPECT_EQ(control.oCombo->currentText(), "100");
  struct {
    const char* from;
    bool in;
    int expected;
  } const cases[] = {{"100", true, 150}, {"500", true, 500}, {"10", false, 10},
                     {"100", false, 50}, {"25", true, 50},   {"200", false, 150}};
  for (const auto& c : cases) {
    control.oCombo->setCurrentText(c.from);
    EXPECT_EQ(c.in ? control.ZoomIn() : control.ZoomOut(), c.expected) << c.from;
    EXPECT_EQ(control.oCombo->currentText(), QString::number(c.expected));
    EXPECT_DOUBLE_EQ(control.oPreviewPage->Zoom(), c.expected);
  }
}

TEST(Preview, FromAFitModeZoomGoesToTheNearestPresets) {
  auto doc = Document(1);
  TPreviewControl control(*doc);
  // The fit modes measure the viewport, so the control needs a real size, must be shown, and is
  // given a moment to lay itself out.
  control.resize(1000, 900);
  control.show();
  QTest::qWait(20);
  QTest::keyClick(control.oPreviewPage, Qt::Key_T);
  EXPECT_EQ(control.oCombo->currentText(), "Toda la página");
  const double whole = control.oPreviewPage->Zoom();
  ASSERT_GT(whole, 50);
  ASSERT_LT(whole, 100);
  EXPECT_LE(control.oPreviewPage->TamanoPagina().height(), control.oPreviewPage->height());
  // From a fitted zoom between 50 and 100, ZoomIn goes to the next preset above (100) and ZoomOut
  // to the next below (50).
  EXPECT_EQ(control.ZoomIn(), 100);
  QTest::keyClick(control.oPreviewPage, Qt::Key_T);
  EXPECT_EQ(control.ZoomOut(), 50);
}

TEST(Preview, KeysALAndTFitWidthHeightAndWholePage) {
  auto doc = Document(1);
  TPreviewControl control(*doc);
  control.resize(1000, 900);
  control.show();
  QTest::qWait(20);
  struct {
    char key;
    const char* item;
    TPreviewPage::Ajuste fit;
  } const cases[] = {{'a', "Ancho de página", TPreviewPage::Ajuste::kAncho},
                     {'L', "Largo de página", TPreviewPage::Ajuste::kLargo},
                     {'t', "Toda la página", TPreviewPage::Ajuste::kToda},
                     {'A', "Ancho de página", TPreviewPage::Ajuste::kAncho}};
  // Upper and lower case select the same fit, so 'a' and 'A' both fit the width.
  for (const auto& c : cases) {
    QTest::keyClick(control.oPreviewPage, c.key);
    EXPECT_EQ(control.oCombo->currentText(), QString::fromUtf8(c.item)) << c.key;
    EXPECT_EQ(control.oPreviewPage->AjusteActual(), c.fit) << c.key;
  }
  // Fitted to the width the page fills the view across, less its grey border.
  const int across = control.oPreviewPage->TamanoPagina().width();
  // The page must fill the viewport's width except for a border of less than 40 pixels.
  EXPECT_GT(across, control.oPreviewPage->viewport()->width() - 40);
  EXPECT_LE(across, control.oPreviewPage->viewport()->width());
}

TEST(Preview, ARangeOfTwoPagesPrintsExactlyTwoSheets) {
  REQUIRE_POPPLER();
  jtest::TempDir dir;
  const QString file = QString::fromStdString(dir.File("rango.pdf"));
  auto doc = Document();
  TPreviewControl control(*doc);
  PdfPrinter printer(file);
  // The range form opens at 270 by 110 with pages 1 to 5, the maximum at the page count; the hook
  // picks 2 to 3.
  Hook<TFrmLeeRango> hook([](TFrmLeeRango* range) {
    EXPECT_EQ(range->size(), QSize(270, 110));
    EXPECT_EQ(range->oDesde->value(), 1);
    EXPECT_EQ(range->oHasta->value(), 5);
    EXPECT_EQ(range->oHasta->maximum(), 5);
    range->oDesde->setValue(2);
    range->oHasta->setValue(3);
    range->oAceptar->click();
  });
  // Print(0) asks for a page range before printing.
  control.Print(0);
  EXPECT_EQ(PdfPages(file), 2);
  const QString text = PdfText(file);
  EXPECT_TRUE(text.contains("Contenido de la hoja 2"));
  EXPECT_TRUE(text.contains("Contenido de la hoja 3"));
  EXPECT_FALSE(text.contains("hoja 1"));
  EXPECT_FALSE(text.contains("hoja 4"));
  // The heading still shows "Página: 3", the page's own number, not its position in the printout.
  EXPECT_TRUE(text.contains("Página: 3"));
}

TEST(Preview, ThePrinterDialogPrintsTheRangeItReturns) {
  REQUIRE_POPPLER();
  jtest::TempDir dir;
  const QString file = QString::fromStdString(dir.File("dialogo.pdf"));
  auto doc = Document();
  TPreviewControl control(*doc);
  PdfPrinter printer(file);
  Hook<TFrmPrintDialog> dialog([](TFrmPrintDialog* d) {
    EXPECT_EQ(d->minPage(), 1);
    EXPECT_EQ(d->maxPage(), 5);
    // The dialog offers the document's pages 1 to 5 and no selection option.
    EXPECT_FALSE(d->testOption(QAbstractPrintDialog::PrintSelection));
    // As the user does it: the range button and the two fields of the dialog.
    auto* range = d->findChild<QRadioButton*>("printRange");
    auto* from = d->findChild<QSpinBox*>("from");
    auto* to = d->findChild<QSpinBox*>("to");
    ASSERT_TRUE(range && from && to);
    range->setChecked(true);
    to->setValue(5);
    from->setValue(4);
    d->accept();
  });
  control.Print(-1);
  // Pages 4 to 5 give two sheets.
  EXPECT_EQ(PdfPages(file), 2);
  EXPECT_TRUE(PdfText(file).contains("Contenido de la hoja 4"));
}

// "Seleccionar impresora" prints on a device of its own: the file (or printer, or paper)
// chosen in the dialog serves that print only. The process printer keeps its output,
// paper and orientation, so the print button afterwards goes where it went before
// (here, nowhere: no printer is installed, and it says so) and does not write the
// file chosen in the dialog again.
TEST(Preview, ThePrinterDialogsChoiceServesThatPrintOnly) {
  REQUIRE_POPPLER();
  jtest::TempDir dir;
  const QString file = QString::fromStdString(dir.File("elegido.pdf"));
  auto doc = Document(2);
  TPreviewControl control(*doc);
  // Clears the output file name, so the process printer has no file and, with no printer
  // installed, no destination.
  PdfPrinter printer("");
  const QPageLayout before(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(5, 5, 5, 5));
  // A landscape sheet with 5 mm margins is set first: the dialog must start from it and the
  // process printer must keep it.
  PRNPRINTER().setPageLayout(before);
  QPageLayout offered;
  TFrmGuardaComo::UltimaCarpeta().clear();
  Hook<TFrmPrintDialog> dialog([&](TFrmPrintDialog* d) {
    offered = d->printer()->pageLayout();
    // The dialog works on its own printer object, so what is chosen in it stays off the process
    // printer.
    EXPECT_NE(d->printer(), &PRNPRINTER());
    // As the user does it: the file's field of the dialog, a portrait sheet. Without a
    // printer the file is proposed in the data folder, named after the document.
    auto* name = d->findChild<QLineEdit*>("filename");
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->text().toStdString(), QDir::current().filePath("Cinco hojas.pdf").toStdString());
    name->setText(file);
    d->printer()->setPageOrientation(QPageLayout::Portrait);
    d->accept();
  });
  control.Print(-1);
  EXPECT_EQ(offered.orientation(), QPageLayout::Landscape) << "the dialog starts from the program's sheet";
  EXPECT_EQ(PdfPages(file), 2);
  // After the dialog's print the process printer has no file, its old layout, and an orientation
  // of 2, the same value the landscape report test sets.
  EXPECT_EQ(PRNPRINTER().outputFileName(), "");
  EXPECT_TRUE(PRNPRINTER().pageLayout().isEquivalentTo(before));
  EXPECT_EQ(PRNORIENTACION(), 2);

  ASSERT_TRUE(QFile::remove(file));
  // Answers the next message box with Return and records what it showed.
  jtest::MsgAnswer answer(jtest::Key(Qt::Key_Return));
  control.oAccPrint->trigger();
  EXPECT_FALSE(QFile::exists(file)) << "the print button wrote the dialog's file again";
  ASSERT_EQ(answer.count(), 1);
  EXPECT_EQ(answer.seen().text_shown, "No hay ninguna impresora instalada en el sistema.");
  // Sets the orientation back to 1, the value the landscape report test expects to find first.
  PRNORIENTACION(1);
}

TEST(Preview, CancellingTheRangeOrThePrinterDialogPrintsNothing) {
  jtest::TempDir dir;
  const QString file = QString::fromStdString(dir.File("nada.pdf"));
  auto doc = Document(2);
  TPreviewControl control(*doc);
  PdfPrinter printer(file);
  // Both hooks cancel, so neither Print(0) nor Print(-1) writes the file; only its existence is
  // checked, so the PDF tools are not needed.
  Hook<TFrmLeeRango> range([](TFrmLeeRango* d) { d->oCancelar->click(); });
  Hook<TFrmPrintDialog> dialog([](TFrmPrintDialog* d) { d->reject(); });
  control.Print(0);
  control.Print(-1);
  EXPECT_FALSE(QFile::exists(file));
}

TEST(Preview, ThePageShownAndEveryPage) {
  REQUIRE_POPPLER();
  jtest::TempDir dir;
  auto doc = Document();
  TPreviewControl control(*doc);
  const QString one = QString::fromStdString(dir.File("una.pdf"));
  {
    PdfPrinter printer(one);
    control.SetPage(4);
    // Printing with the shown page's number prints that page alone.
    control.Print(control.nPage());
  }
  EXPECT_EQ(PdfPages(one), 1);
  EXPECT_TRUE(PdfText(one).contains("Contenido de la hoja 4"));
  const QString all = QString::fromStdString(dir.File("todas.pdf"));
  {
    PdfPrinter printer(all);
    // The print button prints every page: five sheets.
    control.oAccPrint->trigger();
  }
  EXPECT_EQ(PdfPages(all), 5);
}

TEST(Preview, ALandscapePageOnAPortraitSheetIsScaledToItsWidthAndCentred) {
  REQUIRE_POPPLER();
  jtest::TempDir dir;
  const QString file = QString::fromStdString(dir.File("apaisado.pdf"));
  // A landscape document is printed on a portrait sheet.
  auto doc = Document(1, QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, {}));
  PRNPRINTER().setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, {}));
  PdfPrinter printer(file);
  QString error;
  // Prints pages 1 to 1 straight to the process printer; on failure the message is written to
  // error.
  ASSERT_TRUE(PRNIMPRIME(*doc, PRNPRINTER(), 1, 1, &error)) << error.toStdString();
  // Where the title's first word stands, in points: the page is 210/297 of its size,
  // 148.5 mm high, 74.25 mm below the top of the sheet.
  const QString box = RunTool("pdftotext", {"-bbox", file, "-"});
  // Finds the bounding box of "Cinco", the first word of the title.
  const auto m = QRegularExpression("xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\"[^>]*>Cinco<").match(box);
  ASSERT_TRUE(m.hasMatch()) << box.toStdString();
  // Worked numbers: scale 210/297 ≈ 0.707 and 72/25.4 ≈ 2.835 points per mm, so x ≈ 15 × 0.707 ×
  // 2.835 ≈ 30 pt and y ≈ (74.25 + 7.07) × 2.835 ≈ 230.5 pt; 74.25 is half of 297 − 148.5, which
  // centres the scaled page.
  const double scale = 210.0 / 297.0, mm = 72 / 25.4;
  EXPECT_NEAR(m.captured(1).toDouble(), 15 * scale * mm, 3);
  EXPECT_NEAR(m.captured(2).toDouble(), (74.25 + 10 * scale) * mm, 6);
}

TEST(Preview, AFailingOrMissingPrinterSaysSoAndTheDocumentStays) {
  auto doc = Document(2);
  TPreviewControl control(*doc);
  jtest::MsgAnswer answer(jtest::Key(Qt::Key_Return));
  {
    // An output folder that does not exist: the message names only the file.
    PdfPrinter printer("/no/existe/carpeta/salida.pdf");
    control.Print();
  }
  ASSERT_EQ(answer.count(), 1);
  EXPECT_TRUE(answer.seen().text_shown.startsWith("No se puede imprimir en \"salida.pdf\""))
      << answer.seen().text_shown.toStdString();
  {
    PdfPrinter printer("");
    control.Print();
  }
  ASSERT_EQ(answer.count(), 2);
  EXPECT_EQ(answer.seen().text_shown, "No hay ninguna impresora instalada en el sistema.");
  // After both failures the document keeps its two pages and the view stays on page 1.
  EXPECT_EQ(doc->Paginas(), 2);
  EXPECT_EQ(control.oRebarBand->text(), "Página 1 de 2");
}

TEST(Preview, PdfButtonAndKeyWriteEveryPage) {
  REQUIRE_POPPLER();
  jtest::TempDir dir;
  auto doc = Document();
  TPreviewControl control(*doc);
  QString file = QString::fromStdString(dir.File("documento.pdf"));
  QString proposed;
  // The hook records the proposed name, then chooses the test's file; file is captured by
  // reference, so changing it later redirects the next save.
  Hook<TFrmGuardaPdf> hook([&](TFrmGuardaPdf* d) {
    proposed = d->selectedFiles().value(0);
    d->selectFile(file);
    QMetaObject::invokeMethod(d, "accept");
  });
  control.oAccPdf->trigger();
  EXPECT_TRUE(proposed.endsWith("Cinco hojas.pdf")) << proposed.toStdString();
  EXPECT_EQ(PdfPages(file), 5);
  const QString text = PdfText(file);
  for (int i = 1; i <= 5; ++i) EXPECT_TRUE(text.contains(QString("Contenido de la hoja %1").arg(i)));
  EXPECT_TRUE(text.contains("Velmo"));
  const QString info = RunTool("pdfinfo", {file});
  // 595 by 841 or 842 points is an A4 sheet in portrait.
  EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+595[.0-9]* x 84[12][.0-9]* pts"))) << info.toStdString();

  // Now the P key goes through the same hook, choosing a name with no extension, and .pdf is added
  // to it.
  file = QString::fromStdString(dir.File("tecla"));  // the extension is added
  QTest::keyClick(control.oPreviewPage, Qt::Key_P);
  EXPECT_EQ(PdfPages(file + ".pdf"), 5);
}

TEST(Preview, ClosePrintShowsThePreviewMaximisedAndEscapeClosesIt) {
  // A default engine shows the preview when ClosePrint is called; the hook looks at it and closes
  // it with Escape.
  TQkPrn prn;
  SETPRNDEF(prn);
  prn.SetCols({40});
  bool seen = false;
  Hook<TFrmPreview> hook([&](TFrmPreview* preview) {
    seen = true;
    EXPECT_EQ(preview->windowTitle(), "Trabajos pendientes");
    EXPECT_TRUE(preview->windowState() & Qt::WindowMaximized);
    EXPECT_EQ(preview->oPreview->oRebarBand->text(), "Página 1 de 1");
    QTest::keyClick(preview->oPreview->oPreviewPage, Qt::Key_Escape);
  });
  prn.AbrePrint("Trabajos pendientes");
  prn.ColLinea();
  prn.ColPrint("fila");
  EXPECT_TRUE(prn.ClosePrint());
  EXPECT_TRUE(seen);
  EXPECT_EQ(prn.Documento(), nullptr);  // the pages went with the preview
}

TEST(Preview, WithoutWindowsTheSamePagesGoToAPdfFile) {
  REQUIRE_POPPLER();
  jtest::TempDir dir;
  TQkPrn prn;
  prn.lVentanas = false;
  // With windows off, ClosePrint writes the pages to this file.
  prn.cPdf = QString::fromStdString(dir.File("directo.pdf"));
  SETPRNDEF(prn);
  prn.SetCols({40, 20});
  prn.AbrePrint("Directo", {"Con trabajo 05  Esquileo"});
  for (int i = 0; i < 100; ++i) {
    prn.ColLinea();
    // NTRIM(99 × 1000) prints as "99.000", which the text check below expects.
    prn.ColPrint(QStringList{QString("fila %1").arg(i), NTRIM(i * 1000)});
  }
  EXPECT_TRUE(prn.ClosePrint());
  // The file has as many pages as the document, and 100 rows need at least two.
  EXPECT_EQ(PdfPages(prn.cPdf), prn.Documento()->Paginas());
  EXPECT_GE(prn.Documento()->Paginas(), 2);
  const QString text = PdfText(prn.cPdf);
  EXPECT_TRUE(text.contains("fila 99"));
  EXPECT_TRUE(text.contains("99.000"));
  EXPECT_TRUE(text.contains("Página: 2"));

  TQkPrn bad;
  bad.lVentanas = false;
  bad.cPdf = "/no/existe/x.pdf";
  bad.AbrePrint("Malo");
  bad.ColLinea();
  // A file that cannot be written makes ClosePrint return false and leaves the message in cError.
  EXPECT_FALSE(bad.ClosePrint());
  EXPECT_EQ(bad.cError, "No se puede escribir el fichero PDF \"/no/existe/x.pdf\".");
}

TEST(Preview, WithoutPreviewThePagesGoStraightToThePrinter) {
  REQUIRE_POPPLER();
  jtest::TempDir dir;
  const QString file = QString::fromStdString(dir.File("impresora.pdf"));
  PdfPrinter printer(file);
  TQkPrn prn;
  // With the preview off the pages go straight to the process printer; the hook fails the test if
  // a preview shows.
  prn.lPreview = false;
  Hook<TFrmPreview> hook([](TFrmPreview* preview) {
    ADD_FAILURE() << "no preview expected";
    preview->close();
  });
  prn.SetCols({40});
  prn.AbrePrint("Directo a la impresora");
  prn.ColLinea();
  prn.ColPrint("una fila");
  EXPECT_TRUE(prn.ClosePrint());
  EXPECT_EQ(PdfPages(file), 1);
  EXPECT_TRUE(PdfText(file).contains("una fila"));
}

// A landscape report: the orientation set before the engine is created gives its
// sheets, and it is set back after the protected block, cancelled or not.
TEST(Preview, ALandscapeReportPrintsOnLandscapeSheetsAndTheOrientationComesBack) {
  REQUIRE_POPPLER();
  jtest::TempDir dir;
  const QString file = QString::fromStdString(dir.File("apaisado.pdf"));
  for (bool cancel : {false, true}) {
    // PRNORIENTACION(value) sets the orientation and returns the one before; without an argument
    // it only reads it.
    const int before = PRNORIENTACION(2);
    EXPECT_EQ(before, 1);
    EXPECT_EQ(PRNORIENTACION(), 2);
    // PRNBLOQUE returns whether the block ran to its end; CancelPrint stops it early, so the
    // result is false on the cancelled run.
    const bool ended = PRNBLOQUE([&] {
      TQkPrn prn;
      prn.lVentanas = false;
      prn.cPdf = file;
      prn.SetCols({250});
      prn.AbrePrint("Informe apaisado");
      if (cancel) prn.CancelPrint("No existen datos con las condiciones indicadas");
      prn.ColLinea();
      prn.ColPrint("fila ancha");
      prn.ClosePrint();
    });
    PRNORIENTACION(before);
    EXPECT_EQ(ended, !cancel);
    EXPECT_EQ(PRNORIENTACION(), 1);
  }
  const QString info = RunTool("pdfinfo", {file});
  // 841 or 842 by 595 points is an A4 sheet in landscape.
  EXPECT_TRUE(info.contains(QRegularExpression("Page size:\\s+84[12][.0-9]* x 595[.0-9]* pts"))) << info.toStdString();
}

// ---------------------------------------------------------------------------------

TEST(Imprimiendo, LayoutAndCancel) {
  TFrmImprimiendo form;
  EXPECT_EQ(form.windowTitle(), "Imprimiendo");
  EXPECT_EQ(form.size(), QSize(492, 146));
  EXPECT_EQ(form.oDocumento->geometry(), QRect(160, 20, 301, 17));
  EXPECT_EQ(form.oCancelar->geometry(), QRect(206, 110, 80, 25));
  EXPECT_EQ(form.oLabel2->text(), "Página actual:");
  EXPECT_FALSE(form.lCancelar);
  // Escape does not close the form here; it sets lCancelar.
  QTest::keyClick(&form, Qt::Key_Escape);
  EXPECT_TRUE(form.lCancelar);
}

// ---------------------------------------------------------------------------------

// A report as the office sees it, for people to look at: the preview and the progress
// window on screen, and the printout as a PDF beside them (turn it into PNG pages with
// pdftoppm).
TEST(Screenshots, PreviewProgressAndPrintout) {
  // Skips the test unless screenshots are being taken.
  JTEST_REQUIRE_SCREENS();
  TQkPrn prn;
  SETPRNDEF(prn);
  prn.nMargen = 0;
  prn.SetCols({18, 11, 70, 45, 15});
  const QStringList cab{"Desde el 01/12/26 hasta el 31/12/26", "Con trabajo 05  Esquileo"};
  // The third argument is given the lines that head the columns: titles in bold, then a rule.
  prn.AbrePrint("Trabajos pendientes", cab, [&] {
    prn.ColLinea();
    prn.Bold(true);
    prn.ColPrint(QStringList{"Fecha", "Hora", "Ganadería", "Controlador", "Cantidad"});
    prn.Bold(false);
    prn.ColRaya();
  });
  // The progress window is shot while the report is still being built.
  jtest::Shoot(prn.oFormImprimiendo, "imprimiendo.png");
  const QStringList names{"CASA DE LA SIERRA", "HERMANOS PÉREZ GARCÍA", "EL ROBLEDAL, S.C.",
                          "LA MANCHUELA DEL CAMPO DE MONTIEL (ALBACETE) Y OTRAS FINCAS"};
  for (int i = 0; i < 140; ++i) {
    prn.ColLinea();
    // The day changes every five rows (1 + i/5, so row 139 is day 28) and the hour cycles through
    // 08 to 16 (8 + i % 9).
    prn.ColPrint(QStringList{QString("%1/12/26").arg(1 + i / 5, 2, 10, QChar('0')),
                             QString("%1:30").arg(8 + i % 9, 2, 10, QChar('0')),
                             QString("AB  %1").arg(names[i % names.size()]), "Juan Martínez"});
    // Right aligns only the amount; Left restores the alignment for the next row.
    prn.Right();
    prn.ColPrint(NTRIM(i * 37.0));
    prn.Left();
    // A note follows rows 3, 10, 17 and on, every seventh row; the \r\n in it starts a new line.
    if (i % 7 == 3) {
      prn.PrintNota("Llevar las esponjas y el protocolo firmado; avisar al ganadero un día antes "
                    "de la visita.\r\nTeléfono 967 00 00 00.",
                    3, 70);
    }
  }
  prn.ColRaya();
  Hook<TFrmPreview> hook([&](TFrmPreview* preview) {
    QString error;
    // The whole document is also written to a PDF beside the screenshots.
    EXPECT_TRUE(PRNPDF(*prn.Documento(), jtest::ScreenFile("muestra.pdf"), &error));
    preview->oPreview->SetPage(2);
    jtest::Shoot(preview, "preview.png");
    QTest::keyClick(preview->oPreview->oPreviewPage, Qt::Key_T);
    jtest::Shoot(preview, "preview-toda.png");
    Hook<TFrmLeeRango> range([](TFrmLeeRango* d) {
      jtest::Shoot(d, "preview-rango.png");
      d->reject();
    });
    // Print(0) and GuardaPdf open their dialogs, which the inner hooks shoot and reject, so
    // nothing is printed or saved.
    preview->oPreview->Print(0);
    Hook<TFrmGuardaPdf> save([](TFrmGuardaPdf* d) {
      jtest::Shoot(d, "preview-guardar-pdf.png");
      d->reject();
    });
    preview->oPreview->GuardaPdf();
    preview->close();
  });
  // ClosePrint opens the preview, which runs the hook above.
  prn.ClosePrint();
}

}  // namespace
