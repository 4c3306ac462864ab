#pragma once
// The program's only top-level window: the title, the menu bar with its shortcuts, and
// the main form as its client. Its size follows the form and cannot be changed.

#include "settings/AppSettings.h"

#include <QMainWindow>

class CQuilletView;
class CSeriesView;
class QAction;
class QMenu;

class CMainFrame : public QMainWindow
{
    Q_OBJECT
public:
    // The form edits `settings`, which must outlive the frame.
    explicit CMainFrame(AppSettings& settings, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CQuilletView* GetActiveView() const { return view_; }
    CSeriesView* SeriesView() const { return series_; }
    // The menu's action of a command, or null.
    QAction* CommandAction(int command) const;

    // Runs a command as the menu and the shortcuts do: when it is enabled now, the form
    // runs it, or the frame itself for the commands the form leaves to it. False when it
    // ran nothing.
    bool RunCommand(int command);
    bool IsCommandEnabled(int command) const;

signals:
    // The window has been closed (its close was accepted).
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void ApplyMenuTexts();
    void UpdateMenuStates(QMenu* menu, bool menuOpen);

    CQuilletView* view_ = nullptr;
    CSeriesView* series_ = nullptr;
};
