#include "ui/AboutDlg.h"

#include "draw/DarkPalette.h"
#include "res/StringTable.h"
#include "ui/DialogUnits.h"

#include <QApplication>
#include <QIcon>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>

namespace {

// The box's template, in dialog units of its 9-point font.
constexpr QRect kDialogSize(0, 0, 247, 64);
constexpr QRect kIcon(14, 14, 18, 17);
constexpr QRect kNameText(37, 14, 176, 8);
constexpr QRect kVersionText(37, 26, 176, 8);
constexpr QRect kOkButton(196, 46, 44, 11);

// The program's icon at `size`; while the application has none of its own, a small label
// tape drawn here stands in for it.
QPixmap ProgramIcon(const QSize& size)
{
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull())
        return icon.pixmap(size);
    QPixmap pixmap(size);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    const int w = size.width();
    const int h = size.height();
    painter.fillRect(QRect(0, h / 4, w, h / 2), DarkPalette::kBackground);
    painter.fillRect(QRect(w / 8, h / 4 + 2, w / 3, h / 2 - 4), DarkPalette::kField);
    painter.fillRect(QRect(w / 2, h / 2 - 1, w / 2 - 2, 2), DarkPalette::kText);
    return pixmap;
}

} // namespace

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Mirolo Quilletのバージョン情報"));
    // A fixed modal frame: title bar and close box, nothing to resize or minimise.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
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
    iconView_->setPixmap(ProgramIcon(iconView_->size()));

    nameText_ = new QLabel(QStringLiteral("Mirolo Quillet"), this);
    nameText_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    place(nameText_, kNameText);
    versionText_ = new QLabel(QStringLiteral("Version ") + ProgramVersion(), this);
    versionText_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    place(versionText_, kVersionText);

    okButton_ = new QPushButton(QStringLiteral("OK"), this);
    place(okButton_, kOkButton);
    okButton_->setDefault(true);
    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
}

int CAboutDlg::DoModal()
{
    return exec();
}
