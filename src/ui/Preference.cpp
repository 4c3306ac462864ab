/*
 * Lays out the preferences dialog from rectangles in dialog units and moves values between its
 * controls and AppSettings. The constructor fills the controls from the settings; edits then live
 * in the controls alone until OnOK copies them back and rebuilds the preview fonts. A row number k
 * ties each display flag to its caption and its control: DisplayFlag and RowButton both take it,
 * so loading and saving are the same loop run in opposite directions. The page's ground and panels
 * are painted from the event filter, beneath the controls.
 */
#include "ui/Preference.h"

#include "draw/DarkPalette.h"
#include "draw/DeviceCanvas.h"
#include "draw/DialogUnits.h"
#include "label/LabelFonts.h"
#include "platform/ScreenDpi.h"
#include "platform/WinResult.h"
#include "res/StringTable.h"
#include "ui/ColorControls.h"
#include "ui/DialogFrame.h"
#include "ui/ScreenFit.h"

#include <QComboBox>
#include <QEvent>
#include <QFontInfo>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The face the label falls back to when the chosen one is not available.
constexpr QStringView kFallbackFace = u"ＭＳ ゴシック";

constexpr QColor kBackColor = DarkPalette::kBackground;
constexpr QColor kPanelColor = DarkPalette::kPanel;
constexpr QColor kTextColor = DarkPalette::kText;

// The display flags in their fixed order: the sixteen fields the composer reads, then the
// ruler's two units; each field with the string that names it.
struct FlagRow
{
    std::int32_t AppSettings::*flag;
    Ids captionId;
};

// The position of a row is its meaning: check box k shows caption k and edits flag k. RowButton
// takes row 16 for mm and row 17 for inch, so the units have to stay last and in this order.
constexpr FlagRow kFlagRows[CPreference::kDisplayFlagCount] = {
    {&AppSettings::showMake, Ids::kFieldMake},
    {&AppSettings::showModel, Ids::kFieldModel},
    {&AppSettings::showLensMake, Ids::kFieldLensMake},
    {&AppSettings::showLensModel, Ids::kFieldLensModel},
    {&AppSettings::showFocalLength, Ids::kFieldFocalLength},
    {&AppSettings::showFocalLength35, Ids::kFieldFocalLength35},
    {&AppSettings::showFNumber, Ids::kFieldFNumber},
    {&AppSettings::showExposureTime, Ids::kFieldExposureTime},
    {&AppSettings::showIso, Ids::kFieldIso},
    {&AppSettings::showBiasValue, Ids::kFieldBiasValue},
    {&AppSettings::showExposureMode, Ids::kFieldExposureMode},
    {&AppSettings::showExposureProgram, Ids::kFieldExposureProgram},
    {&AppSettings::showMetering, Ids::kFieldMeteringMode},
    {&AppSettings::showWhiteBalance, Ids::kFieldWhiteBalance},
    {&AppSettings::showDateTime, Ids::kFieldDateTime},
    {&AppSettings::showFileName, Ids::kFieldFileName},
    {&AppSettings::unitMm, Ids{}}, // the units are captioned by their radio buttons
    {&AppSettings::unitInch, Ids{}},
};

// The style box's entries: caption string, weight and italic byte.
struct StyleRow
{
    Ids captionId;
    std::int32_t fontWeight;
    std::int32_t fontItalic;
};

// The style box is filled in this order, so its index is an index into this table. Row 0 doubles
// as the fallback in StyleIndexFor and has to stay the regular style that StyleForIndex returns
// for a bad index.
constexpr StyleRow kStyleRows[] = {
    {Ids::kStyleRegular, 400, 0},
    {Ids::kStyleItalic, 400, 255},
    {Ids::kStyleBold, 700, 0},
    {Ids::kStyleBoldItalic, 700, 255},
};

// The dialog's template, in dialog units of its 9-point font.
constexpr QRect kDialogSize(0, 0, 288, 232);
constexpr QRect kFontHeading(7, 5, 120, 9);
constexpr QRect kFontPanel(7, 16, 274, 28);
constexpr QRect kFaceCaption(14, 25, 30, 10);
constexpr QRect kFaceBox(46, 22, 120, 14);
constexpr QRect kStyleCaption(174, 25, 30, 10);
constexpr QRect kStyleBox(206, 22, 68, 14);
constexpr QRect kFieldHeading(7, 44, 200, 9);
constexpr QRect kFieldPanel(7, 53, 274, 157);
// The fields stand in two columns of eight. The last row starts at 60 + 7 * 18 = 186 and ends at
// 196, inside the panel, which ends at 53 + 157 = 210.
constexpr int kFieldLeft[2] = {16, 146};
constexpr int kFieldTop = 60;
constexpr int kFieldStep = 18;
constexpr QSize kFieldSize(126, 10);
constexpr QRect kUnitCaption(7, 216, 28, 10);
constexpr QRect kMmRadio(37, 215, 34, 11);
constexpr QRect kInchRadio(75, 215, 40, 11);
constexpr QRect kOkButton(176, 213, 50, 14);
constexpr QRect kCancelButton(231, 213, 50, 14);

// The installed face that drawing with `face` really uses, after the substitutions of
// the faces this system lacks.
QString FaceUsedFor(const QString& face)
{
    // QFontInfo resolves a face with the substitutions known at that moment, so they are put in
    // place before it is asked.
    InstallFontSubstitutions();
    return QFontInfo(QFont(face)).family();
}

// Makes a caption owned by `parent`. A null `font` leaves the label with the font it inherits from
// its parents.
QLabel* MakeCaption(QWidget* parent, const QString& text, const QFont* font)
{
    auto* label = new QLabel(text, parent);
    QPalette colors = label->palette();
    colors.setColor(QPalette::WindowText, kTextColor);
    label->setPalette(colors);
    label->setAutoFillBackground(false); // the panel or the dialog shows through
    if (font != nullptr)
        label->setFont(*font);
    return label;
}

} // namespace

CPreference::CPreference(AppSettings& settings, QWidget* parent, PreviewScaling* preview)
    : QDialog(parent, kDialogFrameFlags), settings_(settings), preview_(preview)
{
    setWindowTitle(LoadResString(Ids::kPreferenceCaption));
    // The font is set before anything is measured: the base units below come from font(), and
    // every position on the page is computed from them.
    QFont dialogFont(kDialogFace.toString());
    dialogFont.setPointSize(9);
    setFont(dialogFont);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, kBackColor);
    setPalette(colors);
    setAutoFillBackground(true);
    // Everything lies on one page as large as the dialog's template; on a screen too small
    // for it, the page scrolls inside the dialog, which stays on the screen.
    page_ = new QWidget;
    // The page's painting is done in eventFilter, which spares it a widget class of its own.
    page_->installEventFilter(this);
    scroll_ = new QScrollArea(this);
    scroll_->setFrameShape(QFrame::NoFrame);
    // With resizing on, the scroll area would fit the page to its viewport; off, the page keeps
    // its template size and scrolls.
    scroll_->setWidgetResizable(false);
    scroll_->viewport()->setPalette(colors);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroll_);

    const DialogBaseUnits base = MeasureDialogBaseUnits(font(), *this);
    const auto place = [&base](QWidget* widget, const QRect& units) {
        widget->setGeometry(DialogUnitsToPixels(units, base));
    };
    page_->setFixedSize(DialogUnitsToPixels(kDialogSize, base).size());
    fontPanel_ = DialogUnitsToPixels(kFontPanel, base);
    fieldPanel_ = DialogUnitsToPixels(kFieldPanel, base);

    const int dpiY = logicalDpiY() > 0 ? logicalDpiY() : kFallbackDpi;
    QFont headingFont(kDialogFace.toString());
    // A height of 8 points in pixels: at 96 dpi, 8 * 96 / 72 is 10.67, so about 11. The fallback
    // above covers a device that reports no resolution.
    headingFont.setPixelSize(MulDiv(8, dpiY, 72));
    place(MakeCaption(page_, LoadResString(Ids::kPreferenceFont), &headingFont), kFontHeading);
    place(MakeCaption(page_, LoadResString(Ids::kPreferenceFields), &headingFont), kFieldHeading);
    place(MakeCaption(page_, LoadResString(Ids::kPreferenceUnit), &headingFont), kUnitCaption);
    place(MakeCaption(page_, LoadResString(Ids::kPreferenceFont), nullptr), kFaceCaption);
    place(MakeCaption(page_, LoadResString(Ids::kPreferenceStyle), nullptr), kStyleCaption);

    // The style box first: the face box takes its height from it.
    styleBox_ = new QComboBox(page_);
    styleBox_->setEditable(false);
    place(styleBox_, kStyleBox);
    for (const StyleRow& row : kStyleRows)
        styleBox_->addItem(LoadResString(row.captionId));
    styleBox_->setCurrentIndex(StyleIndexFor(settings_.fontWeight, settings_.fontItalic));

    faceBox_ = new CFontComboBox(page_);
    // This is a static member, so it holds for every CFontComboBox, not for this one alone.
    CFontComboBox::drawUsingFont = true;
    faceBox_->Setup();
    faceBox_->SetItemPointSize(11);
    place(faceBox_, kFaceBox);
    // A face that is not installed under its own name (the stored default never is on
    // this system) shows as the face the label is really drawn with. The stored name
    // stays until the user picks another face.
    if (!faceBox_->SelectFont(settings_.fontFaceName) && !faceBox_->SelectFont(FaceUsedFor(settings_.fontFaceName)))
        faceBox_->SelectFont(FaceUsedFor(kFallbackFace.toString()));
    // Read back from the box rather than from the settings, because the two may differ: OnOK
    // compares with what the user saw.
    shownFace_ = faceBox_->GetSelFont();
    faceBox_->FitItemHeight(styleBox_->height());
    // Both boxes start 22 units down in the template; the move keeps their tops level after the
    // height was refitted.
    faceBox_->move(faceBox_->x(), styleBox_->y());
    faceBox_->setMaxVisibleItems(15);
    // Named by the captions beside them, for screen readers.
    faceBox_->setAccessibleName(LoadResString(Ids::kPreferenceFont));
    styleBox_->setAccessibleName(LoadResString(Ids::kPreferenceStyle));

    for (int k = 0; k < kFieldCount; ++k) {
        auto* box = new CColorCheckBox(FieldCheckBoxColors(), LoadResString(kFlagRows[k].captionId), page_);
        // Fields run down the left column, then the right. For k = 11, the column is 11 / 8 = 1
        // and the row 11 % 8 = 3, which gives x = 146 and y = 60 + 3 * 18 = 114. A seventeenth
        // field would need a third entry in kFieldLeft.
        place(box, QRect(QPoint(kFieldLeft[k / 8], kFieldTop + (k % 8) * kFieldStep), kFieldSize));
        fieldBoxes_[static_cast<std::size_t>(k)] = box;
    }
    mmRadio_ = new CColorRadio(UnitRadioColors(), QStringLiteral("mm"), page_);
    inchRadio_ = new CColorRadio(UnitRadioColors(), QStringLiteral("inch"), page_);
    place(mmRadio_, kMmRadio);
    place(inchRadio_, kInchRadio);
    connect(mmRadio_, &QAbstractButton::clicked, this, &CPreference::OnClickedMm);
    connect(inchRadio_, &QAbstractButton::clicked, this, &CPreference::OnClickedInch);

    for (int k = 0; k < kDisplayFlagCount; ++k) {
        const std::int32_t flag = DisplayFlag(k);
        // Anything but 0 or 1 leaves the control as it was made (unchecked).
        if (flag == 0 || flag == 1) {
            CColorButtonBase& button = RowButton(k);
            // The flag is a plain field, so the button has to be told of the change separately,
            // here and in the click handlers.
            button.checkedFlag = flag;
            button.NotifyCheckedChanged();
        }
    }

    auto* ok = new QPushButton(LoadResString(Ids::kPreferenceOk), page_);
    auto* cancel = new QPushButton(LoadResString(Ids::kPreferenceCancel), page_);
    place(ok, kOkButton);
    place(cancel, kCancelButton);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    // Push buttons in a dialog are auto-default unless told otherwise. With that off, Cancel does
    // not take the Enter key from OK when it gets the focus.
    cancel->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &CPreference::OnOK);
    connect(cancel, &QPushButton::clicked, this, &CPreference::OnCancel);

    // The page was made without a parent; from here on the scroll area owns it, and the controls
    // go with it.
    scroll_->setWidget(page_);
    FitTo(AvailableArea(*this));
}

void CPreference::FitTo(const QRect& area)
{
    // The size is fixed, so the user cannot resize the dialog; another call simply replaces it.
    setFixedSize(FitWindowSize(page_->size(), area, style()->pixelMetric(QStyle::PM_ScrollBarExtent)));
}

int CPreference::DoModal()
{
    return exec();
}

// Both values must match a row exactly. A stored weight of 400 with italic 1 matches none and
// shows as regular, and OK then stores 400 and 0.
int CPreference::StyleIndexFor(std::int32_t fontWeight, std::int32_t fontItalic)
{
    for (int index = 0; index < static_cast<int>(std::size(kStyleRows)); ++index) {
        if (kStyleRows[index].fontWeight == fontWeight && kStyleRows[index].fontItalic == fontItalic)
            return index;
    }
    return 0;
}

CPreference::FontStyle CPreference::StyleForIndex(int index)
{
    // A combo box without a selection reports -1, which lands here and gives the regular style.
    if (index < 0 || index >= static_cast<int>(std::size(kStyleRows)))
        return {400, 0};
    return {kStyleRows[index].fontWeight, kStyleRows[index].fontItalic};
}

// Returns a reference into the caller's settings, so an assignment through it changes them at
// once, even though this method is const. `k` is not checked and must be from 0 to 17.
std::int32_t& CPreference::DisplayFlag(int k) const
{
    return settings_.*(kFlagRows[k].flag);
}

CColorButtonBase& CPreference::RowButton(int k) const
{
    if (k < kFieldCount)
        return *fieldBoxes_[static_cast<std::size_t>(k)];
    if (k == kFieldCount)
        return *mmRadio_;
    return *inchRadio_;
}

// The handler sets both radios itself, so that after a click exactly one of the two unit flags is
// 1. OnClickedInch is its mirror image.
void CPreference::OnClickedMm()
{
    mmRadio_->checkedFlag = 1;
    inchRadio_->checkedFlag = 0;
    mmRadio_->NotifyCheckedChanged();
    inchRadio_->NotifyCheckedChanged();
    // repaint() draws at once instead of waiting for the event loop, so both radios change
    // together.
    mmRadio_->repaint();
    inchRadio_->repaint();
}

void CPreference::OnClickedInch()
{
    mmRadio_->checkedFlag = 0;
    inchRadio_->checkedFlag = 1;
    mmRadio_->NotifyCheckedChanged();
    inchRadio_->NotifyCheckedChanged();
    mmRadio_->repaint();
    inchRadio_->repaint();
}

void CPreference::OnOK()
{
    // Whatever is not checked is stored as 0. A flag loaded as 5 left its control unchecked, so OK
    // turns it into 0.
    for (int k = 0; k < kDisplayFlagCount; ++k)
        DisplayFlag(k) = RowButton(k).checkedFlag == 1 ? 1 : 0;
    const QString face = faceBox_->GetSelFont();
    // If the stored face X is missing and the box opened on Y, an untouched Y keeps X in the
    // settings. Picking Z stores Z. An empty stored name is replaced in either case, by the
    // fallback face if the box has no selection.
    if (face != shownFace_ || settings_.fontFaceName.isEmpty())
        settings_.fontFaceName = face.isEmpty() ? kFallbackFace.toString() : face;
    const FontStyle style = StyleForIndex(styleBox_->currentIndex());
    settings_.fontWeight = style.fontWeight;
    settings_.fontItalic = style.fontItalic;
    // The fonts are made from the settings, so this comes after the last of them is written.
    // Without a preview there is nothing to rebuild.
    if (preview_ != nullptr)
        RebuildLabelFonts(*preview_, settings_, LabelFontStyle::Proof);
    accept();
}

// Needs no undo, since the controls never write to the settings before OK.
void CPreference::OnCancel()
{
    reject();
}

bool CPreference::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != page_ || event->type() != QEvent::Paint)
        return QDialog::eventFilter(watched, event);
    // The filter runs inside the page's paint event, which is what allows a painter on the page
    // here.
    QPainter painter(page_);
    // The ground goes first, as the panels are drawn over it. The control rectangles can be used
    // as they are, because the controls are children of the page and share its coordinates.
    painter.fillRect(page_->rect(), kBackColor);
    for (const QRect& area :
         {fontPanel_, fieldPanel_, faceBox_->geometry(), styleBox_->geometry(), mmRadio_->geometry()})
        painter.fillRect(area, kPanelColor);
    // Ends the page's own paint handling, which could otherwise draw over this. The child controls
    // get their own paint events and appear on top.
    return true;
}
