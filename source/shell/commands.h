// The controls of each command of the main window. Every control starts disabled; a
// command becomes usable when a function is set for it, and then every menu item,
// toolbar button and bar button that carries it runs that function. A drop-down
// button is usable while any item of its menu is.
#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <map>

#include "shell/main_commands.h"

class QAbstractButton;
class QAction;
class QMenu;
class QToolButton;

class TCommands : public QObject {
  Q_OBJECT

 public:
  explicit TCommands(QObject* oParent = nullptr) : QObject(oParent) {}

  void Add(TCmd nCmd, QAction* oAction);
  void Add(TCmd nCmd, QAbstractButton* oButton);
  void AddDrop(QToolButton* oButton, QMenu* oMenu);

  // Wires the command and enables its controls; an empty function disables them again.
  void Set(TCmd nCmd, std::function<void()> bRun);
  bool IsSet(TCmd nCmd) const;
  // Runs the command's function, if it has one.
  void Run(TCmd nCmd) const;

  QList<QAction*> Actions(TCmd nCmd) const;
  QList<QAbstractButton*> Buttons(TCmd nCmd) const;

 private:
  void Refresh(TCmd nCmd);
  void RefreshDrops();

  std::map<TCmd, std::function<void()>> aRun;
  std::multimap<TCmd, QPointer<QAction>> aActions;
  std::multimap<TCmd, QPointer<QAbstractButton>> aButtons;
  QList<std::pair<QPointer<QToolButton>, QPointer<QMenu>>> aDrops;
};
