#pragma once
// The program's only top-level window: the title, the menu bar with its shortcuts, and
// the main form as its client. Its size follows the form and cannot be changed.

#include "settings/AppSettings.h"

#include <QKeyCombination>
#include <QMainWindow>

#include <span>

class CQuilletView;
class QAction;
class QMenu;

// One row of the menu, top to bottom: a popup opens a new top-level menu, a command
// item belongs to the last popup, a separator has neither command nor text.
struct MenuRow
{
    enum Kind { Popup, Item, Separator };
    Kind kind;
    int command;  // the command number of an item
    int stringId; // the text of a popup or an item
};
std::span<const MenuRow> MenuRows();

// The keyboard shortcuts of the commands; a command may have several.
struct Accelerator
{
    QKeyCombination keys;
    int command;
};
std::span<const Accelerator> Accelerators();

inline constexpr int kCmdAppAbout = 57664;

class CMainFrame : public QMainWindow
{
    Q_OBJECT
public:
    // The form edits `settings`, which must outlive the frame.
    explicit CMainFrame(AppSettings& settings, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CQuilletView* GetActiveView() const { return view_; }
    // The menu's action of a command, or null.
    QAction* CommandAction(int command) const;

    // Runs a command as the menu and the shortcuts do: when it is enabled now, the form
    // runs it, or the frame itself for the commands the form leaves to it. False when it
    // ran nothing.
    bool RunCommand(int command);
    bool IsCommandEnabled(int command) const;

private:
    void ApplyMenuTexts();
    void UpdateMenuStates(QMenu* menu, bool menuOpen);

    CQuilletView* view_ = nullptr;
};
