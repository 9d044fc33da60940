// Fitting Evento, Trabajo and Técnico to the grid's width, and the holiday label to
// the header, whenever the page changes size.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QStackedWidget>

#include "diary/frm_jornel.h"
#include "diary_fixture.h"
#include "qt/browse.h"

namespace {

using namespace dtest;

struct Widths {
  int evento, trabajo, tecnico;
  bool operator==(const Widths& o) const {
    return evento == o.evento && trabajo == o.trabajo && tecnico == o.tecnico;
  }
};

std::ostream& operator<<(std::ostream& os, const Widths& w) {
  return os << w.evento << "/" << w.trabajo << "/" << w.tecnico;
}

Widths Of(TFrmJornel* p) {
  return {p->Columna(TFrmJornel::kColEvento)->width(), p->Columna(TFrmJornel::kColTrabajo)->width(),
          p->Columna(TFrmJornel::kColTecnico)->width()};
}

TEST(JornelFit, ColumnsFollowTheGridsWidth) {
  struct Case {
    bool insemina;
    int width;
    Widths expected;
  };
  const Case cases[] = {
      {true, 600, {76, 38, 76}},    // w = (600 - 410) / 5
      {true, 400, {50, 25, 50}},    // at least 25
      {true, 535, {50, 25, 50}},    // exactly 25
      {true, 1280, {348, 174, 348}},
      {false, 600, {111, 111, 111}},  // (600 - 265) / 3
      {false, 400, {45, 45, 45}},
      {false, 200, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.insemina ? "insemination " : "normal ") + std::to_string(c.width));
    Diario d(QDate(2024, 3, 6), c.insemina);
    auto p = d.Abre(900, 400);
    // The page fills its container and refits when it changes size.
    p.pages->resize(c.width, 400);
    QApplication::processEvents();
    ASSERT_EQ(p->oBrowse->width(), c.width);
    EXPECT_EQ(Of(p.page), c.expected);
    // The holiday label starts at 290 and ends 20 pixels from the right edge.
    EXPECT_EQ(p->oFiesta->x(), 290);
    EXPECT_EQ(p->oFiesta->width(), std::max(0, c.width - 290 - 20));
    // The same rule when the main window asks for it with any width.
    p->AjustaColumnas(900);
    p->AjustaColumnas(c.width);
    EXPECT_EQ(Of(p.page), c.expected);
  }
}

}  // namespace
