#include "ui/MainFrame.h"

#include "res/StringTable.h"
#include "ui/Commands.h"
#include "ui/MenuAccessible.h"
#include "ui/QuilletApp.h"
#include "ui/QuilletView.h"
#include "ui/SeriesView.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QMenuBar>

namespace {

// One row of the menu, top to bottom: a popup opens a new top-level menu, a command
// item belongs to the last popup, a separator has neither command nor text.
struct MenuRow
{
    enum Kind { Popup, Item, Separator };
    Kind kind;
    int command;  // the command number of an item
    Ids stringId; // the text of a popup or an item
};

constexpr MenuRow kMenuRows[] = {
    {MenuRow::Popup, 0, Ids::kMenuFile},
    {MenuRow::Item, kCmdOpen, Ids::kMenuOpen},
    {MenuRow::Item, kCmdSeries, Ids::kMenuSeries},
    {MenuRow::Separator, 0, Ids{}},
    {MenuRow::Item, kCmdPrint, Ids::kMenuPrint},
    {MenuRow::Separator, 0, Ids{}},
    {MenuRow::Item, kCmdExit, Ids::kMenuExit},
    {MenuRow::Popup, 0, Ids::kMenuEdit},
    {MenuRow::Item, kCmdUndo, Ids::kMenuUndo},
    {MenuRow::Item, kCmdRedo, Ids::kMenuRedo},
    {MenuRow::Separator, 0, Ids{}},
    {MenuRow::Item, kCmdCut, Ids::kMenuCut},
    {MenuRow::Item, kCmdCopy, Ids::kMenuCopy},
    {MenuRow::Item, kCmdPaste, Ids::kMenuPaste},
    {MenuRow::Item, kCmdClear, Ids::kMenuClear},
    {MenuRow::Item, kCmdDeleteLensName, Ids::kMenuDeleteLensName},
    {MenuRow::Item, kCmdSelectAll, Ids::kMenuSelectAll},
    {MenuRow::Popup, 0, Ids::kMenuView},
    {MenuRow::Item, kCmdZoomIn, Ids::kMenuZoomIn},
    {MenuRow::Item, kCmdZoomOut, Ids::kMenuZoomOut},
    {MenuRow::Popup, 0, Ids::kMenuSettings},
    {MenuRow::Item, kCmdPreferences, Ids::kMenuPreferences},
    {MenuRow::Popup, 0, Ids::kMenuHelp},
    {MenuRow::Item, kCmdHelp, Ids::kMenuHelpTopics},
    {MenuRow::Item, kCmdAppAbout, Ids::kMenuAbout},
};

QList<QKeySequence> ShortcutsOf(int command)
{
    QList<QKeySequence> keys;
    for (const Accelerator& accelerator : kAccelerators)
        if (accelerator.command == command)
            keys.append(QKeySequence(accelerator.keys));
    return keys;
}

} // namespace

CMainFrame::CMainFrame(AppSettings& settings, QWidget* parent)
    : QMainWindow(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                              Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint)
{
    // The title never names the photo; a later start finds the window by this program.
    setWindowTitle(LoadResString(Ids::kAppTitle));
    InstallMenuAccessibility();
    ApplyMenuTexts();

    view_ = new CQuilletView(settings, this);
    setCentralWidget(view_);
    // The form is built now, so that the frame can take its size before it is placed.
    view_->OnInitialUpdate();
    adjustSize();
    setFixedSize(size());
    // Made now, hidden, so that it is there for the series command as for a test.
    series_ = new CSeriesView(settings, *view_, this);
}

CMainFrame::~CMainFrame() = default;

void CMainFrame::closeEvent(QCloseEvent* event)
{
    QMainWindow::closeEvent(event);
    if (event->isAccepted())
        emit closed();
}

void CMainFrame::ApplyMenuTexts()
{
    QMenu* popup = nullptr;
    for (const MenuRow& row : kMenuRows) {
        switch (row.kind) {
        case MenuRow::Popup:
            popup = menuBar()->addMenu(LoadResString(row.stringId));
            // An open popup names itself as its menu does, for the tools that list the
            // windows on the screen (a screen reader, a test of the real window).
            popup->setWindowTitle(LoadResString(row.stringId).remove(u'&'));
            // The form decides what is enabled only when the menu opens; closed, every item
            // stays enabled so that its shortcut reaches RunCommand, which asks again.
            connect(popup, &QMenu::aboutToShow, this, [this, popup] { UpdateMenuStates(popup, true); });
            connect(popup, &QMenu::aboutToHide, this, [this, popup] { UpdateMenuStates(popup, false); });
            break;
        case MenuRow::Separator: popup->addSeparator(); break;
        case MenuRow::Item: {
            // The texts carry their shortcut after a tab, which the menu shows as it stands.
            QAction* action = popup->addAction(LoadResString(row.stringId));
            action->setData(row.command);
            action->setShortcuts(ShortcutsOf(row.command));
            const int command = row.command;
            connect(action, &QAction::triggered, this, [this, command] { RunCommand(command); });
            break;
        }
        }
    }
}

void CMainFrame::UpdateMenuStates(QMenu* menu, bool menuOpen)
{
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            action->setEnabled(!menuOpen || IsCommandEnabled(action->data().toInt()));
}

QAction* CMainFrame::CommandAction(int command) const
{
    for (const QMenu* menu : menuBar()->findChildren<QMenu*>())
        for (QAction* action : menu->actions())
            if (!action->isSeparator() && action->data().toInt() == command)
                return action;
    return nullptr;
}

bool CMainFrame::IsCommandEnabled(int command) const
{
    if (command == kCmdAppAbout)
        return CQuilletApp::Instance() != nullptr;
    if (command == kCmdSeries)
        return true;
    return view_->IsCommandEnabled(command);
}

bool CMainFrame::RunCommand(int command)
{
    if (!IsCommandEnabled(command))
        return false;
    if (command == kCmdAppAbout) {
        CQuilletApp::Instance()->OnAppAbout();
        return true;
    }
    if (command == kCmdSeries) {
        series_->OnOpenSeries();
        return true;
    }
    return view_->OnCommand(command);
}
