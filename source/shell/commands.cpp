/*
 * Keeps, for each command id, the function to run and the actions and buttons that trigger it, and
 * enables each control only while a function is set. Add connects a control's signal to Run and
 * sets its enabled state from IsSet at once, so controls may be added before or after Set. Set
 * stores or erases the function, then refreshes that command's controls and every drop-down
 * button. A drop-down button's state follows whether any item of its menu tree is enabled.
 * Controls are held through QPointer, so destroyed ones are skipped.
 */
#include "shell/commands.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QToolButton>

namespace {

// True when the menu, or a menu inside it, has an enabled command.
bool HasEnabledItem(const QMenu* oMenu) {
  // A submenu's own enabled flag is ignored; only its items count, so a menu whose submenus hold
  // no enabled command counts as empty.
  for (QAction* oAction : oMenu->actions()) {
    if (oAction->isSeparator()) continue;
    if (QMenu* oSub = oAction->menu()) {
      if (HasEnabledItem(oSub)) return true;
    } else if (oAction->isEnabled()) {
      return true;
    }
  }
  return false;
}

}  // namespace

void TCommands::Add(TCmd nCmd, QAction* oAction) {
  aActions.emplace(nCmd, oAction);
  // Run looks the function up at click time, so a later Set takes effect without reconnecting.
  connect(oAction, &QAction::triggered, this, [this, nCmd] { Run(nCmd); });
  oAction->setEnabled(IsSet(nCmd));
}

void TCommands::Add(TCmd nCmd, QAbstractButton* oButton) {
  aButtons.emplace(nCmd, oButton);
  connect(oButton, &QAbstractButton::clicked, this, [this, nCmd] { Run(nCmd); });
  oButton->setEnabled(IsSet(nCmd));
}

void TCommands::AddDrop(QToolButton* oButton, QMenu* oMenu) {
  // Drop-down states are recomputed only here and in Set; enabling menu actions by other means
  // does not update the button.
  aDrops.append({oButton, oMenu});
  RefreshDrops();
}

void TCommands::Set(TCmd nCmd, std::function<void()> bRun) {
  if (bRun) {
    aRun[nCmd] = std::move(bRun);
  } else {
    aRun.erase(nCmd);
  }
  Refresh(nCmd);
  RefreshDrops();
}

bool TCommands::IsSet(TCmd nCmd) const { return aRun.count(nCmd) != 0; }

void TCommands::Run(TCmd nCmd) const {
  auto it = aRun.find(nCmd);
  if (it == aRun.end()) return;
  // A copy: the command may rewire itself while it runs.
  const std::function<void()> bRun = it->second;
  bRun();
}

QList<QAction*> TCommands::Actions(TCmd nCmd) const {
  QList<QAction*> aList;
  auto [first, last] = aActions.equal_range(nCmd);
  for (auto it = first; it != last; ++it) {
    if (!it->second.isNull()) aList << it->second.data();
  }
  return aList;
}

QList<QAbstractButton*> TCommands::Buttons(TCmd nCmd) const {
  QList<QAbstractButton*> aList;
  auto [first, last] = aButtons.equal_range(nCmd);
  for (auto it = first; it != last; ++it) {
    if (!it->second.isNull()) aList << it->second.data();
  }
  return aList;
}

void TCommands::Refresh(TCmd nCmd) {
  const bool lOn = IsSet(nCmd);
  for (QAction* oAction : Actions(nCmd)) oAction->setEnabled(lOn);
  for (QAbstractButton* oButton : Buttons(nCmd)) oButton->setEnabled(lOn);
}

void TCommands::RefreshDrops() {
  for (const auto& [oButton, oMenu] : aDrops) {
    if (oButton.isNull() || oMenu.isNull()) continue;
    oButton->setEnabled(HasEnabledItem(oMenu));
  }
}
