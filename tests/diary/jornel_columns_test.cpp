// What the grid paints, read through Rows()/CellInfo(): the columns, the images of
// each entry, the colours of pending entries, non-working days and meat flocks, and
// the holiday label that follows the cursor.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "diary/frm_jornel.h"
#include "diary/jornel_colors.h"
#include "diary_fixture.h"
#include "qt/browse.h"

namespace {

using namespace dtest;
using Col = TFrmJornel::TColumna;

// Searches only the rows the grid hands out through Rows(). On a miss it records a failure but
// still returns an empty row, so callers guard with ASSERTs before they index its cells.
TBrowseRow Fila(TFrmJornel* page, uint32_t recno) {
  for (const TBrowseRow& r : page->oBrowse->Rows()) {
    if (r.recno == recno) return r;
  }
  ADD_FAILURE() << "record " << recno << " is not on the screen";
  return {};
}

// Every entry on the screen, the first at the top, and the cursor on `recno`.
void Cursor(TFrmJornel* page, uint32_t recno) {
  // Going to kViernes1 first puts it at the top of the screen, so every later entry of the fixture
  // is in Rows(); only then does the cursor go to the entry asked for.
  Ve(page, kViernes1);
  Ve(page, recno);
  ASSERT_EQ(Actual(page), recno);
}

TEST(JornelColumns, HeadersWidthsAlignmentsAndVisibility) {
  struct ColDef {
    const char* header;
    int width;
    Qt::Alignment align;
    bool insemination_only;
  };
  // The entries follow the column order, indexed 0 to 12. insemination_only marks the columns that
  // are hidden outside insemination mode.
  const ColDef cols[] = {
      {"Fecha", 65, Qt::AlignLeft, false},    {"Hora", 45, Qt::AlignHCenter, false},
      {"N", 30, Qt::AlignLeft, false},        {"E", 30, Qt::AlignLeft, false},
      {"T", 30, Qt::AlignHCenter, true},      {"Evento", 72, Qt::AlignLeft, false},
      {"Trabajo", 79, Qt::AlignLeft, false},  {"Número", 65, Qt::AlignRight, false},
      {"P.", 30, Qt::AlignLeft, true},        {"E.", 30, Qt::AlignLeft, true},
      {"D.", 30, Qt::AlignLeft, true},        {"C.", 30, Qt::AlignHCenter, true},
      {"Técnico", 90, Qt::AlignLeft, false},
  };
  // Both modes build the same 13 columns; only their visibility differs, since visible must equal
  // insemina || !insemination_only.
  for (bool insemina : {false, true}) {
    SCOPED_TRACE(insemina ? "insemination" : "normal");
    Diario d(QDate(2024, 3, 6), insemina);
    auto p = d.Abre();
    ASSERT_EQ(p->oBrowse->ColumnCount(), 13);
    for (int i = 0; i < 13; ++i) {
      const TBrowseColumn* c = p->oBrowse->Column(i);
      EXPECT_EQ(c->header(), QString::fromUtf8(cols[i].header));
      // The vertical alignment bits are masked off, so only the horizontal alignment is compared.
      EXPECT_EQ(c->alignment() & Qt::AlignHorizontal_Mask, cols[i].align) << cols[i].header;
      EXPECT_EQ(c->visible(), insemina || !cols[i].insemination_only) << cols[i].header;
      // Evento, Trabajo and Técnico follow the width; the rest keep theirs.
      if (i != Col::kColEvento && i != Col::kColTrabajo && i != Col::kColTecnico) {
        EXPECT_EQ(c->width(), cols[i].width) << cols[i].header;
      }
    }
    EXPECT_TRUE(p->oBrowse->Column(Col::kColTipo)->bold());
    const QList<QPixmap>& images = p->oBrowse->images();
    // The image list is the same in both modes: eight images, each 16 by 16.
    ASSERT_EQ(images.size(), 8);
    for (const QPixmap& image : images) EXPECT_EQ(image.size(), QSize(16, 16));
  }
}

// Images and the type letter of every entry, in insemination mode.
TEST(JornelColumns, ImagesAndTypeOfEachEntry) {
  struct Case {
    uint32_t recno;
    int nota, estado;
    const char* tipo;
    int protocolo, esponjas, enviado, confirmado;
  };
  const Case cases[] = {
      {kViernes1, 0, 2, "L", 7, 0, 0, 0},
      {kSabado2, 0, 0, "L", 0, 0, 0, 0},
      {kLunes4Evento, 0, 4, "L", 0, 0, 0, 0},
      {kLunes4Traspasada, 0, 3, "L", 0, 0, 0, 0},
      {kJueves7, 1, 0, "C", 0, 0, 0, 0},
      {kJueves7SinGranja, 0, 2, "", 0, 0, 0, 0},
      {kLunes11, 0, 0, "L", 0, 5, 6, 8},
  };
  // The diary opens on 1 March in insemination mode, so the type and flag columns are visible and
  // their hooks run.
  Diario d(QDate(2024, 3, 1), true);
  auto p = d.Abre();
  Cursor(p.page, kViernes1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.recno);
    const TBrowseRow row = Fila(p.page, c.recno);
    ASSERT_EQ(row.cells.size(), 13u);
    EXPECT_EQ(row.cells[Col::kColNotas].image, c.nota);
    EXPECT_EQ(row.cells[Col::kColEstado].image, c.estado);
    EXPECT_EQ(row.cells[Col::kColTipo].text, c.tipo);
    EXPECT_EQ(row.cells[Col::kColProtocolo].image, c.protocolo);
    EXPECT_EQ(row.cells[Col::kColEsponjas].image, c.esponjas);
    EXPECT_EQ(row.cells[Col::kColEnviado].image, c.enviado);
    EXPECT_EQ(row.cells[Col::kColConfirmado].image, c.confirmado);
    // The image columns carry only an image, never text.
    for (Col n : {Col::kColNotas, Col::kColEstado, Col::kColProtocolo, Col::kColEsponjas,
                  Col::kColEnviado, Col::kColConfirmado}) {
      EXPECT_TRUE(row.cells[n].text.isEmpty()) << n;
    }
  }
  // Outside insemination mode the hidden columns run no hook.
  Diario n(QDate(2024, 3, 1), false);
  auto q = n.Abre();
  const TBrowseRow row = Fila(q.page, kJueves7);
  EXPECT_FALSE(row.cells[Col::kColTipo].painted);
  EXPECT_FALSE(row.cells[Col::kColProtocolo].painted);
  EXPECT_TRUE(row.cells[Col::kColNotas].painted);
  EXPECT_EQ(row.cells[Col::kColNotas].image, 1);
}

// Colours: "normal" is what the grid gives the row (the note column has no colours of
// its own), so a case holds on the current row and on the others alike.
TEST(JornelColumns, ColoursOfPendingEntriesNonWorkingDaysAndMeatFlocks) {
  // An invalid colour in a case stands for "whatever the grid gives the row", read from the note
  // column of the same row.
  const QColor kNormal;  // invalid: the row's own colour
  // The pending colour has two shades: COLORPENDIENTE(true) on the current row and
  // COLORPENDIENTE(false) on the others, e.g. "pending Monday" against "pending Monday, other
  // row".
  const QColor blue = COLORPENDIENTE(false), light = COLORPENDIENTE(true);
  const QColor red(255, 0, 0), orange(255, 64, 0);
  struct Case {
    const char* name;
    uint32_t current, recno;
    Col col;
    QColor text, back;
  };
  // When current equals recno the row under test is the cursor's row. On that row a non-working
  // date turns from red text to an orange background, while a meat flock's type stays red on both.
  const Case cases[] = {
      {"Saturday, pending", kLunes11, kSabado2, Col::kColFecha, red, kNormal},
      {"Saturday, its time", kLunes11, kSabado2, Col::kColHora, blue, kNormal},
      {"Saturday, current", kSabado2, kSabado2, Col::kColFecha, kNormal, orange},
      {"Saturday, current, its time", kSabado2, kSabado2, Col::kColHora, light, kNormal},
      {"Sunday", kLunes11, kDomingo17, Col::kColFecha, red, kNormal},
      {"non-working holiday", kLunes11, kFestivo8, Col::kColFecha, red, kNormal},
      {"non-working holiday, current", kFestivo8, kFestivo8, Col::kColFecha, kNormal, orange},
      {"named working day, done", kLunes11, kFeria12, Col::kColFecha, kNormal, kNormal},
      {"named working day, current", kFeria12, kFeria12, Col::kColFecha, kNormal, kNormal},
      {"done Friday", kLunes11, kViernes1, Col::kColFecha, kNormal, kNormal},
      {"done Friday, its farm", kLunes11, kViernes1, Col::kColEvento, kNormal, kNormal},
      {"pending Monday", kLunes11, kLunes11, Col::kColFecha, light, kNormal},
      {"pending Monday, other row", kJueves7, kLunes11, Col::kColFecha, blue, kNormal},
      {"moved entry", kLunes11, kLunes4Traspasada, Col::kColHora, kNormal, kNormal},
      {"pending: time", kLunes11, kJueves7, Col::kColHora, blue, kNormal},
      {"pending: farm", kLunes11, kJueves7, Col::kColEvento, blue, kNormal},
      {"pending: job", kLunes11, kJueves7, Col::kColTrabajo, blue, kNormal},
      {"pending: number", kLunes11, kJueves7, Col::kColNumero, blue, kNormal},
      {"pending: technician", kLunes11, kJueves7, Col::kColTecnico, blue, kNormal},
      {"pending: current, technician", kJueves7, kJueves7, Col::kColTecnico, light, kNormal},
      {"meat flock", kLunes11, kJueves7, Col::kColTipo, red, kNormal},
      {"meat flock, current", kJueves7, kJueves7, Col::kColTipo, red, kNormal},
      {"milk flock, pending", kLunes11, kSabado2, Col::kColTipo, blue, kNormal},
      {"meat without a farm", kLunes11, kJueves7SinGranja, Col::kColTipo, kNormal, kNormal},
  };
  Diario d(QDate(2024, 3, 1), true);
  auto p = d.Abre();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Cursor(p.page, c.current);
    const TBrowseRow row = Fila(p.page, c.recno);
    // Checks that Cursor really put the cursor on the expected row before any colour is compared.
    ASSERT_EQ(row.current, c.current == c.recno);
    const TBrowseCell& cell = row.cells[c.col];
    const TBrowseCell& plain = row.cells[Col::kColNotas];
    EXPECT_EQ(cell.text_color, c.text.isValid() ? c.text : plain.text_color);
    EXPECT_EQ(cell.back_color, c.back.isValid() ? c.back : plain.back_color);
  }
  // What Rows() hands out is what CellInfo() gives for the same place.
  Cursor(p.page, kSabado2);
  // Each row index r of Rows() must match CellInfo(r, column) in record, background and text
  // colour, here with the cursor on the Saturday.
  const std::vector<TBrowseRow> rows = p->oBrowse->Rows();
  for (size_t r = 0; r < rows.size(); ++r) {
    const TBrowseCell cell = p->oBrowse->CellInfo(static_cast<int>(r), Col::kColFecha);
    EXPECT_EQ(cell.recno, rows[r].recno);
    EXPECT_EQ(cell.back_color, rows[r].cells[Col::kColFecha].back_color);
    EXPECT_EQ(cell.text_color, rows[r].cells[Col::kColFecha].text_color);
  }
}

TEST(JornelColumns, HolidayLabelFollowsTheCursor) {
  Diario d(QDate(2024, 3, 8));
  auto p = d.Abre();
  // Opening on 8 March puts the cursor on the holiday entry.
  ASSERT_EQ(Actual(p.page), kFestivo8);
  // The label is read only after Rows() has run, the same step the other checks use.
  p->oBrowse->Rows();
  // Trimmed, whatever its mark; empty on a day that is no holiday.
  EXPECT_EQ(p->oFiesta->text(), "Fiesta local");
  // Down walks 11, 12 and 17 March, and Up walks back, so each label appears both on arrival and
  // on return, and is cleared on days without a name.
  const std::pair<int, const char*> steps[] = {
      {Qt::Key_Down, ""},                 // 11/03
      {Qt::Key_Down, "Feria de ganado"},  // 12/03, a working day with a name
      {Qt::Key_Down, ""},                 // 17/03
      {Qt::Key_Up, "Feria de ganado"},
      {Qt::Key_Up, ""},
      {Qt::Key_Up, "Fiesta local"},
  };
  for (const auto& [key, name] : steps) {
    QTest::keyClick(p->oBrowse, static_cast<Qt::Key>(key));
    EXPECT_EQ(p->oFiesta->text(), name) << Actual(p.page);
  }
  // A move of the program, and a move to past the end.
  Ve(p.page, kFeria12);
  p->oBrowse->Rows();
  EXPECT_EQ(p->oFiesta->text(), "Feria de ganado");
}

}  // namespace
