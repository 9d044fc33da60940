// The column printer through the recording canvas: with its fixed metrics a character
// of 10 points is 20 (0.1 mm) wide and a row 40 high; 12 points give 24 and 48. The
// sheet is A4 without unprintable border: 2100 x 2970.
#include "lib/qk_prn.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <cstring>

#include "lib/config.h"
#include "lib/frm_imprimiendo.h"
#include "msg_answer.h"

namespace {

// A list of lines as one text, so that a failure shows them readably.
std::string J(const QStringList& lines) { return lines.join("\n").toStdString(); }

// Owns the printer, which owns the recording canvas after the move. log is a raw pointer taken
// before the move and stays valid for as long as prn lives.
struct Prn {
  TPrnCanvasLog* log = nullptr;
  std::unique_ptr<TQkPrn> prn;

  explicit Prn(bool windows = false) {
    auto canvas = std::make_unique<TPrnCanvasLog>();
    log = canvas.get();
    prn = std::make_unique<TQkPrn>(std::move(canvas));
    prn->lVentanas = windows;
    // A fixed date and time make every heading text predictable.
    prn->cFecha = "14/12/26";
    prn->cHora = "10:30";
  }
  TQkPrn* operator->() { return prn.get(); }
  // The log from the first call that matches the pattern on.
  QStringList From(const QString& first) const {
    // Returns the tail of the log from the first line the pattern matches, or an empty list when
    // no line matches.
    const QRegularExpression re(first);
    for (qsizetype i = 0; i < log->aLog.size(); ++i) {
      if (re.match(log->aLog[i]).hasMatch()) return log->aLog.mid(i);
    }
    return {};
  }
  // The texts drawn, in order.
  QStringList Texts() const {
    QStringList texts;
    // Only "texto" lines count; the capture is the text between the quotes at the end of the line.
    static const QRegularExpression re("^texto .*'(.*)'$");
    for (const QString& line : log->aLog) {
      const auto m = re.match(line);
      if (m.hasMatch()) texts << m.captured(1);
    }
    return texts;
  }
  // Pages recorded so far, or of the document ClosePrint ended.
  int Pages() const {
    // Once ClosePrint has produced a document, the printer holds it; until then, the canvas's
    // document in progress is counted.
    return prn->Documento() ? prn->Documento()->Paginas() : log->Documento().Paginas();
  }
};

// ---------------------------------------------------------------------------------
// The page heading

struct HeadingCase {
  const char* name;
  bool date;
  bool time;
  const char* company;
  const char* date_text;
  QStringList lines;
  QStringList expected;  // the log from the title font on, up to the text font
  double row_after;      // nRow after the heading
};

class Heading : public testing::TestWithParam<HeadingCase> {};

TEST_P(Heading, LaysOutTitleDateLinesCompanyPageAndRule) {
  const HeadingCase& c = GetParam();
  Prn p;
  p->lFecha = c.date;
  p->lHora = c.time;
  p->cEmpresa = c.company;
  p->cFecha = c.date_text;
  p->AbrePrint("Informe", c.lines);
  p->SaltaPagina();  // nothing started yet: no page
  EXPECT_EQ(p.Pages(), 0);
  p->SetCols({50});
  p->ColLinea();
  // The heading is sliced from the title font up to and including the last return to the 10-point
  // text font.
  QStringList heading = p.From("^font Arial 12 B$");
  heading = heading.mid(0, heading.lastIndexOf("font Arial 10") + 1);
  EXPECT_EQ(J(heading), J(c.expected));
  // The ColLinea that drew the heading has also moved one 40 row past it.
  EXPECT_DOUBLE_EQ(p->nRow, c.row_after + 40);  // the first row below the heading
  EXPECT_DOUBLE_EQ(p->nAltoLinea, 40);
  // Page 1 is drawn, so the number waiting for the next page is 2.
  EXPECT_EQ(p->nPagina, 2);
}

// Heading rows step by 48 and half rows are 24. In Defaults the lines start at 100 + 48 + 24 =
// 172, the next at 220, the company at 220 + 48 + 24 = 292 and the rule at 292 + 48 = 340. The
// title box spans 150 to 1700 and the date box 1750 to 2000.
INSTANTIATE_TEST_SUITE_P(
    Variants, Heading,
    testing::Values(
        // The print defaults with two heading lines: title and date; half a row; the
        // lines; half a row; the company with the page number; a rule under that row.
        HeadingCase{"Defaults",
                    true,
                    false,
                    "Velmo",
                    "14/12/26",
                    {"Desde 01/12/26", "Con trabajo 05"},
                    {"font Arial 12 B", "texto 150 100 1550 48 izq 'Informe'", "font Arial 10",
                     "texto 1750 100 250 40 dch '14/12/26'",
                     "texto 150 172 1550 40 izq 'Desde 01/12/26'",
                     "texto 150 220 1550 40 izq 'Con trabajo 05'", "texto 150 292 1550 40 izq 'Velmo'",
                     "texto 1750 292 250 40 dch 'Página: 1'", "pen 1", "linea 150 340 2000 340",
                     "font Arial 10"},
                    340},
        // Nothing but the title: the page number stands on the title row, no rule.
        HeadingCase{"Bare",
                    false,
                    false,
                    "",
                    "14/12/26",
                    {},
                    {"font Arial 12 B", "texto 150 100 1550 48 izq 'Informe'", "font Arial 10",
                     "texto 1750 100 250 40 dch 'Página: 1'", "font Arial 10"},
                    172},
        // Date alone (with the time): the page number half a row below the title, in
        // the date box.
        HeadingCase{"DateOnly",
                    true,
                    true,
                    "",
                    "1/1",
                    {},
                    {"font Arial 12 B", "texto 150 100 1550 48 izq 'Informe'", "font Arial 10",
                     "texto 1750 100 250 40 dch '1/1  10:30'",
                     "texto 1750 124 250 40 dch 'Página: 1'", "pen 1", "linea 150 172 2000 172",
                     "font Arial 10"},
                    172},
        // Company without heading lines: no extra half row before it.
        HeadingCase{"CompanyNoLines",
                    false,
                    false,
                    "Velmo",
                    "14/12/26",
                    {},
                    {"font Arial 12 B", "texto 150 100 1550 48 izq 'Informe'", "font Arial 10",
                     "texto 150 172 1550 40 izq 'Velmo'", "texto 1750 172 250 40 dch 'Página: 1'",
                     "pen 1", "linea 150 220 2000 220", "font Arial 10"},
                    220}),
    [](const testing::TestParamInfo<HeadingCase>& info) { return info.param.name; });

TEST(QkPrn, SetPrnDefGivesCompanyDateAndNoTime) {
  Prn p;
  // SETPRNDEF fills in the company, turns the date on and turns the time off.
  SETPRNDEF(*p.prn);
  EXPECT_EQ(p->cEmpresa, "Velmo");
  EXPECT_TRUE(p->lFecha);
  EXPECT_FALSE(p->lHora);
}

TEST(QkPrn, PagesAreNumberedAndTheSubHeadingFollowsEveryHeading) {
  Prn p;
  p->SetCols({30, 30});
  // The lambda is the sub-heading. It runs after each page heading, so its "Fecha" cell appears
  // once per page.
  p->AbrePrint("Informe", {}, [&] {
    p->ColLinea();
    p->ColPrint(QStringList{"Fecha", "Hora"});
    p->ColRaya();
  });
  for (int i = 0; i < 150; ++i) {
    p->ColLinea();
    p->ColPrint(QString::number(i));
  }
  p->SaltaPagina();  // a forced break: a fourth page with its headings
  p->ColLinea();
  ASSERT_TRUE(p->ClosePrint());
  // The 150 rows fill three pages; the forced break and the final row make the fourth.
  EXPECT_EQ(p.Pages(), 4);
  const QStringList texts = p.Texts();
  EXPECT_EQ(texts.count("Fecha"), 4);
  EXPECT_EQ(J(texts.filter(QRegularExpression("^Página: \\d+$"))),
            J({"Página: 1", "Página: 2", "Página: 3", "Página: 4"}));
  // Each page is opened and closed once in the log, and the document is closed last.
  EXPECT_EQ(p.log->aLog.count("pagina"), 4);
  EXPECT_EQ(p.log->aLog.count("fin pagina"), 4);
  EXPECT_EQ(p.log->aLog.last(), "fin doc");
}

TEST(QkPrn, ARowWhoseTopFitsStaysOnThePageThoughItsBottomPassesTheLimit) {
  Prn p;
  p->SetCols({30});
  p->AbrePrint("Informe");
  // The usable height ends 100 above the sheet's bottom: 2970 - 100 = 2870.
  EXPECT_DOUBLE_EQ(p->nMaxAlto, 2970 - 100);
  double last_top_on_first = 0;
  while (true) {
    p->ColLinea();
    if (p.Pages() > 1) break;
    // nRow is recorded only while still on page 1, so after the loop it holds the last row placed
    // there.
    last_top_on_first = p->nRow;
  }
  // Rows start every 40 below the heading (172): the last top on page 1 is 2852,
  // whose bottom (2892) is below nMaxAlto; the next top, 2892, would not fit.
  EXPECT_DOUBLE_EQ(last_top_on_first, 2852);
  // 2852 + 40 = 2892 exceeds 2870, yet the row stayed, because the check is on the row's top, not
  // its bottom.
  EXPECT_GT(last_top_on_first + p->nAltoLinea, p->nMaxAlto);
  // The row that opened page 2 sits one row below the repeated heading at 172.
  EXPECT_DOUBLE_EQ(p->nRow, 172 + 40);
}

TEST(QkPrn, AfterColRayaTheNextRowStartsATenthOfAMillimetreLower) {
  Prn p;
  p->SetCols({30, 20});
  p->AbrePrint("Informe");
  p->ColLinea();
  const double top = p->nRow;
  p->ColRaya();
  // Column widths are millimetres times ten: 30 and 20 with the 3 mm gap reach 150 + 300 + 30 +
  // 200 = 680.
  EXPECT_EQ(p.log->aLog.last(), "linea 150 253 680 253");  // 172 + 40 + 40 + 1
  p->ColLinea();
  // ColRaya moves the next row down by 1 on top of the usual 40.
  EXPECT_DOUBLE_EQ(p->nRow, top + 1 + 40);
}

// ---------------------------------------------------------------------------------
// Cells

struct CellCase {
  const char* name;
  QStringList values;
  QStringList expected;  // texto lines of the row
  int next_col;
};

class Cells : public testing::TestWithParam<CellCase> {};

TEST_P(Cells, PrintWholeWordsClipAndDropSurplusValues) {
  const CellCase& c = GetParam();
  Prn p;
  p->nModoCab = 0;
  p->SetCols({10, 20}, 5);  // x 150 (100 wide) and 300 (200 wide)
  p->AbrePrint("X");
  p->ColLinea();
  // Only the log lines that ColPrint adds are compared.
  const qsizetype before = p.log->aLog.size();
  p->ColPrint(c.values);
  EXPECT_EQ(J(p.log->aLog.mid(before)), J(c.expected));
  // nCol ends one past the last column written. Columns count from 1, and surplus values that are
  // dropped are not counted.
  EXPECT_EQ(p->nCol, c.next_col);
}

// A character is 20 wide, so the 100-wide first column holds 5. "abc" (60) fits but "abc defgh"
// (180) does not, hence only "abc" prints. A single word longer than 5 characters is kept and
// clipped.
INSTANTIATE_TEST_SUITE_P(
    Variants, Cells,
    testing::Values(
        CellCase{"Fits", {"abcde", "x"}, {"texto 150 40.1 100 40 izq 'abcde'", "texto 300 40.1 200 40 izq 'x'"}, 3},
        CellCase{"OnlyTheWordsThatFit", {"abc defgh ij"}, {"texto 150 40.1 100 40 izq 'abc'"}, 2},
        CellCase{"ALongWordIsCut", {"abcdefghijkl"}, {"texto 150 40.1 100 40 izq recorta 'abcdefghijkl'"}, 2},
        CellCase{"SurplusDropped", {"a", "b", "c"}, {"texto 150 40.1 100 40 izq 'a'", "texto 300 40.1 200 40 izq 'b'"}, 3},
        CellCase{"NoPrefixCharacter", {"&Nota"}, {"texto 150 40.1 100 40 izq '&Nota'"}, 2},
        CellCase{"LineBreakEndsTheRow", {"ab\r\ncd"}, {"texto 150 40.1 100 40 izq 'ab'"}, 2}),
    [](const testing::TestParamInfo<CellCase>& info) { return info.param.name; });

TEST(QkPrn, AlignmentNumbersAndFramesOfAColumnRow) {
  Prn p;
  p->nModoCab = 0;
  p->lRecuadro = true;
  p->SetCols({10, 20});  // gap 3 mm: x 150 and 280
  p->AbrePrint("X");
  p->ColLinea();
  p->Right();
  // 1234 prints with a thousands dot, while the 0 leaves the second cell without any text.
  p->ColPrintNum(std::vector<double>{1234, 0});
  p->Left();
  const QStringList row = p.From("^rect");
  // The frame reaches half a gap beyond the columns, from 135 to 495, and the divider stands in
  // the middle of the gap at 150 + 100 + 15 = 265.
  EXPECT_EQ(J(row), J({"rect 135 40.1 360 40", "linea 265 40.1 265 80.1",
                       "texto 150 40.1 100 40 dch '1.234'"}));
}

TEST(QkPrn, FontsBoldItalicAndSizeLastUntilTheNextHeading) {
  Prn p;
  p->nModoCab = 0;
  p->SetCols({50});
  p->AbrePrint("X");
  p->ColLinea();
  // Bold and Cursiva return the previous state, and SetFontSize returns the previous size.
  EXPECT_FALSE(p->Bold(true));
  EXPECT_TRUE(p->Bold());
  EXPECT_FALSE(p->Cursiva(true));
  EXPECT_DOUBLE_EQ(p->SetFontSize(12), 10);
  // 12 points make a 48 row, which GetAltoLinea gives as 4.8 mm; three characters are 3 * 24 = 72,
  // that is 7.2 mm.
  EXPECT_DOUBLE_EQ(p->nAltoLinea, 48);
  EXPECT_DOUBLE_EQ(p->GetAltoLinea(), 4.8);
  EXPECT_DOUBLE_EQ(p->TextWidth("abc"), 7.2);
  EXPECT_EQ(p.log->aLog.last(), "font Arial 12 B I");
  EXPECT_EQ(p->oFontCab.nPuntos, 12);
  EXPECT_TRUE(p->oFontCab.lBold);
  EXPECT_FALSE(p->oFontText.lBold);  // the canvas keeps its own copy
}

TEST(QkPrn, FreePlacementIsInMillimetresFromTheMarginCorner) {
  Prn p;
  p->nModoCab = 0;
  p->SetCols({50});
  p->AbrePrint("X");
  p->ColLinea();
  // Positions are millimetres from the corner at (150, 100): 10 and 20 mm land at 250 and 300, and
  // four characters are 80 wide.
  p->TextOut(10, 20, "Hola");
  p->Right();
  // A zero height gives the 40 row, and the 30 mm width becomes 300.
  p->TextRect(0, 0, 30, 0, "Hola");
  p->Left();
  p->Linea(0, 0, 100, 0, 5);
  // Recuadro takes a corner and a size: 1, 2, 3 and 4 mm become 160, 120, 30 and 40.
  p->Recuadro(1, 2, 3, 4);
  p->Recuadro(1, 2, 3, 4, Qt::red, 0, Qt::gray);
  p->BitMap(0, 0, 10, 5, "Print");  // an image of the program
  p->BitMap(0, 0, 10, 5, "/no/existe.png");  // a missing file draws nothing
  EXPECT_EQ(J(p.From("^texto 250")),
            J({"texto 250 300 80 40 izq 'Hola'", "texto 150 100 300 40 dch 'Hola'",
                         "pen 5", "linea 150 100 1150 100", "pen 1", "rect 160 120 30 40",
                         "pen 1", "rect 160 120 30 40", "pen 1", "imagen 150 100 100 50"}));
  const auto& ops = p.log->Documento().aPaginas.back().aOps;
  // Counting back from the image, the plain frame is filled white, and the coloured one is filled
  // gray with a red outline.
  EXPECT_EQ(QColor::fromRgba(ops[ops.size() - 3].nRelleno), QColor(Qt::white));
  EXPECT_EQ(QColor::fromRgba(ops[ops.size() - 2].nRelleno), QColor(Qt::gray));
  EXPECT_EQ(QColor::fromRgba(ops[ops.size() - 2].nColor), QColor(Qt::red));
  // Only the image from the program's resources is stored.
  EXPECT_EQ(p.log->Documento().aImagenes.size(), 1u);
}

TEST(QkPrn, PrintContAndPrintAltBoldContinueTheRow) {
  Prn p;
  p->nModoCab = 0;
  p->SetCols({20, 50});
  p->AbrePrint("X");
  p->ColLinea();
  p->nCol = 2;
  // Column 2 starts at 150 + 200 + 30 = 380 and "abc" is 60 wide; PrintCont returns the x where
  // the text ends.
  EXPECT_DOUBLE_EQ(p->PrintCont("abc"), 380 + 60);
  const qsizetype before = p.log->aLog.size();
  // The pieces split at '|' go side by side from x 500, each 40 wide, and the bold state flips
  // after every piece, the last one included.
  p->PrintAltBold("ab|cd|ef", 500);
  EXPECT_EQ(J(p.log->aLog.mid(before)),
            J({"texto 500 40.1 40 40 izq 'ab'", "font Arial 10 B",
                         "texto 540 40.1 40 40 izq 'cd'", "font Arial 10",
                         "texto 580 40.1 40 40 izq 'ef'", "font Arial 10 B"}));
  EXPECT_TRUE(p->Bold());  // the toggled state remains
}

TEST(QkPrn, PrintLineaStartsARowAtTheLeftEdgeUnclipped) {
  Prn p;
  p->nModoCab = 0;
  p->nMargen = 5;
  p->AbrePrint("X");
  p->PrintLinea("una línea larga");
  // With nMargen at 5 mm the row starts at 150 + 50 = 200, and all 15 characters keep their 300
  // width.
  EXPECT_EQ(p.log->aLog.last(), "texto 200 40.1 300 40 izq 'una línea larga'");
}

TEST(QkPrn, IncRowAndCabenLineasDoNoPageCheck) {
  Prn p;
  p->SetCols({20});
  p->AbrePrint("X");
  p->ColLinea();
  const double row = p->nRow;
  p->IncRow(2);
  // IncRow adds rows without a page check: two rows are 80.
  EXPECT_DOUBLE_EQ(p->nRow, row + 80);
  EXPECT_TRUE(p->CabenLineas(1));
  p->nRow = p->nMaxAlto - 40;
  // A row fits while nRow plus the rows times 40 stays within nMaxAlto: one row fits exactly, but
  // 1.01 rows do not.
  EXPECT_TRUE(p->CabenLineas(1));
  EXPECT_FALSE(p->CabenLineas(1.01));
}

// ---------------------------------------------------------------------------------
// The wrapping rule of notes

struct WrapCase {
  const char* name;
  const char* text;
  double limit;  // mm; a character is 2 mm
  QStringList pieces;
};

class Wrap : public testing::TestWithParam<WrapCase> {};

TEST_P(Wrap, PrintsEachPieceOnItsOwnRowInTheCallersColumn) {
  const WrapCase& c = GetParam();
  Prn p;
  p->nModoCab = 0;
  p->SetCols({10, 100});
  p->AbrePrint("X");
  // Column 2 is at 150 + 100 + 30 = 280, and every piece goes there on its own row.
  p->PrintNota(QString::fromUtf8(c.text), 2, c.limit);
  EXPECT_EQ(J(p.Texts()), J(c.pieces));
  EXPECT_EQ(p.log->aLog.filter(QRegularExpression("^texto 280 ")).size(), c.pieces.size());
}

// A whole line narrower than the limit prints as it stands. Otherwise words are joined while the
// piece stays within the limit: "aa bbbbbb" is 9 characters, 18 mm, so it joins at 18 but breaks
// at 17.9. A word wider than the limit gets a row of its own, uncut.
INSTANTIATE_TEST_SUITE_P(
    Variants, Wrap,
    testing::Values(
        WrapCase{"NarrowerLineAsItStands", "aaaa bbbb ", 20.1, {"aaaa bbbb "}},
        // As wide as the limit: word by word (the trailing blank goes).
        WrapCase{"EqualWidthGoesWordByWord", "aaaa bbbb ", 20, {"aaaa bbbb"}},
        // A piece plus a word exactly as wide as the limit still joins.
        WrapCase{"EqualPieceJoins", "aa bbbbbb cc", 18, {"aa bbbbbb", "cc"}},
        WrapCase{"WiderPieceBreaks", "aa bbbbbb cc", 17.9, {"aa", "bbbbbb", "cc"}},
        WrapCase{"LastWordKept", "aaa bbb ccc", 14, {"aaa bbb", "ccc"}},
        WrapCase{"WordWiderThanTheLimitAlone", "aa bbbbbbbbbbbb cc", 10,
                 {"aa", "bbbbbbbbbbbb", "cc"}},
        WrapCase{"OneHugeWord", "bbbbbbbbbbbbbbbbbbbb", 10, {"bbbbbbbbbbbbbbbbbbbb"}},
        WrapCase{"LinesOfTheText", "uno\r\ndos tres\r\n", 100, {"uno", "dos tres"}}),
    [](const testing::TestParamInfo<WrapCase>& info) { return info.param.name; });

TEST(QkPrn, ALongNoteBreaksThePageAndRepeatsTheSubHeading) {
  Prn p;
  p->SetCols({20, 60});
  p->AbrePrint("Notas", {}, [&] {
    p->ColLinea();
    p->ColPrint(QStringList{"Fecha", "Nota"});
  });
  QString note;
  for (int i = 0; i < 120; ++i) note += QString("linea%1\r\n").arg(i);
  // The 120 note lines pass the page limit, so the note carries onto a second page, whose
  // sub-heading adds a second "Nota".
  p->PrintNota(note, 2, 60);
  EXPECT_EQ(p.Pages(), 2);
  EXPECT_EQ(p.Texts().count("Nota"), 2);
  EXPECT_TRUE(p.Texts().contains("linea119"));
}

// ---------------------------------------------------------------------------------
// Ending and cancelling

TEST(QkPrn, CancelPrintUnwindsToTheProtectedBlockWithItsMessage) {
  Prn p(true);
  jtest::MsgAnswer answer(jtest::Key(Qt::Key_Return));
  bool after = false;
  // PRNBLOQUE reports false when a cancel leaves the block.
  const bool ended = PRNBLOQUE([&] {
    p->SetCols({20});
    p->AbrePrint("Informe de pendientes");
    ASSERT_FALSE(p->oFormImprimiendo.isNull());
    EXPECT_TRUE(p->oFormImprimiendo->isVisible());
    EXPECT_EQ(p->oFormImprimiendo->oDocumento->text(), "Informe de pendientes");
    // CancelPrint leaves the block at once: the message is shown, the progress form is closed, the
    // canvas is aborted and no page is kept.
    p->CancelPrint("No existen datos con las condiciones indicadas");
    after = true;
  });
  EXPECT_FALSE(ended);
  EXPECT_FALSE(after);
  EXPECT_EQ(answer.count(), 1);
  EXPECT_EQ(answer.seen().text_shown, "No existen datos con las condiciones indicadas");
  EXPECT_TRUE(p->oFormImprimiendo.isNull());
  EXPECT_EQ(p.log->aLog.last(), "aborta");
  EXPECT_EQ(p.Pages(), 0);
  EXPECT_FALSE(p->ClosePrint());  // nothing left to close, no preview
}

TEST(QkPrn, TheCancelButtonStopsAtTheNextRowWithoutMessage) {
  Prn p(true);
  jtest::MsgAnswer answer(jtest::Key(Qt::Key_Return));
  int rows = 0;
  const bool ended = PRNBLOQUE([&] {
    p->SetCols({20});
    p->AbrePrint("Informe");
    for (; rows < 200; ++rows) {
      p->ColLinea();
      // Row index 80 lies on page 2, which the progress form already shows.
      if (rows == 80) {
        EXPECT_EQ(p->oFormImprimiendo->oPagina->text(), "2");  // the page being started
        p->oFormImprimiendo->oCancelar->click();
      }
    }
    p->ClosePrint();
  });
  EXPECT_FALSE(ended);
  // The next ColLinea sees the click and unwinds before the loop's increment, so rows stays at 81
  // and ClosePrint is never reached.
  EXPECT_EQ(rows, 81);
  EXPECT_EQ(answer.count(), 0);
  // A cancel from the button leaves cError empty and shows no message.
  EXPECT_TRUE(p->cError.isEmpty());
  EXPECT_TRUE(p->oFormImprimiendo.isNull());
}

TEST(QkPrn, ADocumentWithoutRowsOpensNoPreview) {
  Prn p(true);
  p->AbrePrint("Vacío");
  EXPECT_TRUE(p->ClosePrint());
  // With no row, no page is opened, yet ClosePrint still succeeds.
  EXPECT_EQ(p.log->aLog.filter("pagina").size(), 0);
}

// ---------------------------------------------------------------------------------
// Plain functions

TEST(QkPrn, NtrimAndNtrim0) {
  struct {
    double value;
    int decimals;
    const char* ntrim;
    const char* ntrim0;
  } const cases[] = {
      {1234, -1, "1.234", "1.234"},        {1234.5, 2, "1.234,50", "1.234,50"},
      {1234567, -1, "1.234.567", "1.234.567"}, {2.5, 1, "2,5", "2,5"},
      {0, -1, "0", ""},                     {0, 2, "0,00", ""},
      {-1234, -1, "-1.234", "-1.234"},      {2.5, -1, "3", "3"},
      {999, -1, "999", "999"},              {1000, 0, "1.000", "1.000"},
      {0.004, 2, "0,00", "0,00"},           {1234567890123.0, -1, "1.234.567.890.123", "1.234.567.890.123"},
  };
  // Thousands take a dot and decimals a comma; -1 decimals rounds to a whole number, so 2.5 gives
  // 3. NTRIM0 leaves a value of zero empty, yet 0.004 at two decimals still prints 0,00.
  for (const auto& c : cases) {
    EXPECT_EQ(NTRIM(c.value, c.decimals), QString::fromUtf8(c.ntrim)) << c.value;
    EXPECT_EQ(NTRIM0(c.value, c.decimals), QString::fromUtf8(c.ntrim0)) << c.value;
  }
  // A value too large for the field prints as text starting with '*'.
  EXPECT_TRUE(NTRIM(1e14).startsWith("*"));
}

TEST(QkPrn, CablstPhrases) {
  struct {
    const char* from;
    const char* to;
    const char* phrase;  // nullptr: none
  } const cases[] = {
      {"05", "05", "Con trabajo 05  Esquileo"},
      {"01/12/26 ", "31/12/26", "Con trabajo desde 01/12/26 hasta 31/12/26"},
      {"01", "", "Con trabajo desde 01"},
      {"", "09", "Con trabajo hasta 09"},
      {"", "", nullptr},
      {"  ", "", nullptr},
  };
  for (const auto& c : cases) {
    QStringList cab{"primera"};
    // Codes are trimmed, and a code of blanks counts as empty; with neither code given, no line is
    // added.
    CABLST(7, cab, c.from, c.to, "trabajo", "Esquileo");
    if (c.phrase == nullptr) {
      EXPECT_EQ(cab.size(), 1) << c.from << "|" << c.to;
    } else {
      ASSERT_EQ(cab.size(), 2) << c.from << "|" << c.to;
      // The phrase for one code is padded to 54 characters.
      const QString phrase = QString::fromUtf8(c.phrase);
      // Equal codes give a single code followed by the description, padded to 54.
      EXPECT_EQ(cab[1], strcmp(c.from, c.to) == 0 ? phrase.leftJustified(54) : phrase);
    }
  }
  QStringList cab;
  // A long description is cut, so the phrase stays at 54 characters.
  CABLST(7, cab, "05", "05", "trabajo", QString(60, 'x'));
  EXPECT_EQ(cab.value(0).size(), 54);
  EXPECT_TRUE(cab.value(0).startsWith("Con trabajo 05  xxx"));
}

}  // namespace
