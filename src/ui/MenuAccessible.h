#pragma once
// Menu items as screen readers name them: the item's text without the shortcut the menu
// shows after a tab, which is given as the item's accelerator instead.

#include <QString>

// "開く(&O)...\tCtrl+O" gives "開く(O)..." and "Ctrl+O".
QString MenuItemName(const QString& text);
QString MenuItemShortcut(const QString& text);

// Puts the naming in place for every menu of the program; once is enough.
void InstallMenuAccessibility();
