#include "ui/AboutDlg.h"

#include "draw/DarkPalette.h"
#include "draw/DialogUnits.h"
#include "res/StringTable.h"
#include "ui/DialogFrame.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

namespace {

// The box's template, in dialog units of its 9-point font.
constexpr QRect kDialogSize(0, 0, 247, 64);
constexpr QRect kIcon(14, 14, 18, 17);
constexpr QRect kNameText(37, 14, 176, 8);
constexpr QRect kVersionText(37, 26, 176, 8);
constexpr QRect kOkButton(196, 46, 44, 11);

} // namespace

QIcon ProgramIcon()
{
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/hicolor/%1x%1/apps/org.miroloquillet.Quillet.png").arg(size),
                     QSize(size, size));
    return icon;
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(LoadResString(Ids::kAboutCaption));
    setWindowFlags(kDialogFrameFlags);
    QFont dialogFont(kDialogFace.toString());
    dialogFont.setPointSize(9);
    setFont(dialogFont);

    const DialogBaseUnits base = MeasureDialogBaseUnits(font(), *this);
    const auto place = [&base](QWidget* widget, const QRect& units) {
        widget->setGeometry(DialogUnitsToPixels(units, base));
    };
    setFixedSize(DialogUnitsToPixels(kDialogSize, base).size());

    iconView_ = new QLabel(this);
    place(iconView_, kIcon);
    iconView_->setPixmap(ProgramIcon().pixmap(iconView_->size()));

    nameText_ = new QLabel(LoadResString(Ids::kAppTitle), this);
    nameText_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    place(nameText_, kNameText);
    versionText_ = new QLabel(LoadResString(Ids::kAboutVersion).arg(ProgramVersion()), this);
    versionText_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    place(versionText_, kVersionText);

    okButton_ = new QPushButton(LoadResString(Ids::kAboutOk), this);
    place(okButton_, kOkButton);
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
}

int CAboutDlg::DoModal()
{
    return exec();
}
