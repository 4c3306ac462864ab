#pragma once
// The About box: the program's name and version, closed by OK, Enter, Esc or the close box.

#include <QDialog>
#include <QIcon>

// The program's icon in every size it comes in, for the windows and the About box.
QIcon ProgramIcon();

class QLabel;
class QPushButton;

class CAboutDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);

    // Runs the box modally; the result means nothing to the caller.
    int DoModal();

    // The controls, for tests.
    QLabel& NameText() { return *nameText_; }
    QLabel& VersionText() { return *versionText_; }
    QLabel& IconView() { return *iconView_; }
    QPushButton& OkButton() { return *okButton_; }

private:
    QLabel* iconView_ = nullptr;
    QLabel* nameText_ = nullptr;
    QLabel* versionText_ = nullptr;
    QPushButton* okButton_ = nullptr;
};
