/*
 * Tests the look that the form helpers give to widgets: the two fixed colours, blue data labels,
 * the focus colour and text selection on edit fields, tinted grid rows, and an edit form taking
 * the place of its list. Each test builds its own widgets, calls a helper, then reads palette
 * roles back through Text and Base. The focus tests show and activate the window and process
 * events before each read, because the colour changes only as focus events arrive.
 */
#include "lib/form_aspect.h"

#include <QApplication>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "lib/open_forms.h"

namespace {

// Label colour is read from WindowText and the edit field background from Base, the roles the
// helpers change.
QColor Text(const QWidget* w) { return w->palette().color(QPalette::WindowText); }
QColor Base(const QWidget* w) { return w->palette().color(QPalette::Base); }

// The other tests compare against these functions rather than literal colours, so this test is the
// one place that pins the values.
TEST(FormAspect, ColoursOfTheLook) {
  EXPECT_EQ(EDITACTIVO(), QColor(255, 239, 206));
  EXPECT_EQ(COLORDATO(), QColor(0, 0, 255));
}

// The labels cover each case: no tag, tag "C", "C" among other letters, the dataLabel property, a
// different tag, and a tagged label one level down inside a group box.
TEST(FormAspect, OnlyDataLabelsDirectlyInTheContainerTurnBlue) {
  QWidget panel;
  auto* caption = new QLabel("Nombre:", &panel);
  auto* tagged = new QLabel("valor", &panel);
  tagged->setProperty("tag", "C");
  auto* tagged_among_others = new QLabel("valor", &panel);
  tagged_among_others->setProperty("tag", "AC");
  auto* bound = new QLabel("campo", &panel);
  bound->setProperty("dataLabel", true);
  auto* other_tag = new QLabel("x", &panel);
  other_tag->setProperty("tag", "B");
  auto* box = new QGroupBox(&panel);
  auto* nested = new QLabel("dentro", box);
  nested->setProperty("tag", "C");
  // Unchanged labels are compared with their own default colour, captured before the call, not
  // with a fixed colour.
  const QColor plain = Text(caption);

  // Only direct children of panel are looked at, so nested stays plain until its own box is passed
  // at 181.
  ASPECTODATOS(&panel);
  const struct {
    QLabel* label;
    QColor colour;
  } kCases[] = {{caption, plain},        {tagged, COLORDATO()}, {tagged_among_others, COLORDATO()},
                {bound, COLORDATO()},    {other_tag, plain},    {nested, plain}};
  for (const auto& c : kCases) EXPECT_EQ(Text(c.label), c.colour) << c.label->text().toStdString();
  ASPECTODATOS(box);  // forms call it for each box that holds values
  EXPECT_EQ(Text(nested), COLORDATO());
}

TEST(FormAspect, EditFieldsTakeTheFocusColourAndSelectTheirText) {
  QDialog form;
  auto* layout = new QVBoxLayout(&form);
  auto* first = new QLineEdit("primero");
  auto* box = new QGroupBox("Datos");
  auto* box_layout = new QVBoxLayout(box);
  auto* nested = new QLineEdit("anidado");
  auto* spin = new QSpinBox;
  spin->setValue(42);
  auto* notes = new QPlainTextEdit("notas");
  box_layout->addWidget(nested);
  box_layout->addWidget(spin);
  box_layout->addWidget(notes);
  layout->addWidget(first);
  layout->addWidget(box);
  form.show();
  form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  const QColor plain = Base(first);
  const QColor notes_plain = Base(notes);

  // The second call must leave each field as one call does: it takes the colour on focus and gives
  // it back afterwards.
  SETMODOEDIT(&form);
  SETMODOEDIT(&form);  // twice is harmless
  for (QWidget* w : std::initializer_list<QWidget*>{first, nested, spin}) {
    // The colour follows focus events, so the focus is set by mouse reason and the events are
    // delivered before Base is read.
    w->setFocus(Qt::MouseFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(Base(w), EDITACTIVO()) << w->metaObject()->className();
  }
  // After the loop the spin box holds the focus, so first and nested have lost it and must be back
  // to their plain background.
  EXPECT_EQ(Base(first), plain);  // back when the focus left
  EXPECT_EQ(Base(nested), plain);
  // A spin box keeps its text in an inner line edit, so the selection is read from the child found
  // with findChild.
  EXPECT_EQ(spin->findChild<QLineEdit*>()->selectedText(), "42");

  nested->setFocus(Qt::MouseFocusReason);
  QCoreApplication::processEvents();
  EXPECT_EQ(nested->selectedText(), "anidado");

  // The multi-line editor is compared with its own captured background, as it takes no focus
  // colour.
  notes->setFocus();
  QCoreApplication::processEvents();
  EXPECT_EQ(Base(notes), notes_plain);  // multi-line text is left alone
  EXPECT_EQ(Base(nested), plain);
}

// The grid directly on the form gets alternating rows in FILAALTERNA; the grid held inside panel
// is left alone.
TEST(FormAspect, GridsOnTheFormTintEveryOtherRow) {
  QDialog form;
  auto* grid = new QTableWidget(3, 2, &form);
  QWidget* panel = new QWidget(&form);
  auto* inner = new QTableWidget(3, 2, panel);
  ASPECTOFORM(&form);
  EXPECT_TRUE(grid->alternatingRowColors());
  EXPECT_EQ(grid->palette().color(QPalette::AlternateBase), FILAALTERNA());
  EXPECT_FALSE(inner->alternatingRowColors());
}

TEST(FormAspect, EditFormTakesTheListsPlaceAndGivesItBack) {
  QDialog list;
  list.setWindowTitle("Lista");
  list.resize(300, 200);
  list.move(100, 120);
  list.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
  // The position is read after exposure, so it is where the window really ended up, not what
  // move() asked for.
  const QPoint list_at = list.pos();

  auto* edit = new QDialog(&list);
  edit->setWindowTitle("Edición");
  edit->resize(250, 150);
  SETFORMEDIT(edit);
  EXPECT_TRUE(edit->isVisible());
  EXPECT_FALSE(list.isVisible());
  EXPECT_EQ(edit->pos(), list_at);
  EXPECT_TRUE(OPENFORMS().contains(&list));  // hidden, yet open

  edit->move(list_at + QPoint(150, 60));
  const QPoint edit_at = edit->pos();
  // With 2 the edit form hands back: the list reappears where the edit form was moved to, not at
  // its own old place.
  SETFORMEDIT(edit, 2);
  EXPECT_TRUE(list.isVisible());
  EXPECT_EQ(list.pos(), edit_at);
  delete edit;
}

}  // namespace
