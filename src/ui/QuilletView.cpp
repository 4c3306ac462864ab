#include "ui/QuilletView.h"

#include "draw/DarkPalette.h"
#include "draw/DeviceCanvas.h"
#include "draw/DialogUnits.h"
#include "draw/LabelLayout.h"
#include "draw/PreviewGeometry.h"
#include "label/LabelFonts.h"
#include "platform/PathBytes.h"
#include "print/PrintScheduler.h"
#include "print/PrinterPage.h"
#include "res/StringTable.h"
#include "shootinginfo/InfoComposer.h"
#include "text/TextRules.h"
#include "ui/ColorControls.h"
#include "ui/MessageBox.h"
#include "ui/OpenDialogFilter.h"
#include "ui/Preference.h"
#include "ui/ScreenFit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextDocument>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <chrono>
#include <functional>
#include <optional>

namespace {

constexpr QColor kFormColor = DarkPalette::kBackground;
constexpr QColor kPanelColor = DarkPalette::kPanel;
constexpr QColor kCaptionTextColor = DarkPalette::kText;
constexpr QColor kFieldColor = DarkPalette::kField;

// The form is laid out in dialog units of its 9-point font; the headings are smaller.
constexpr int kHeadingFontPoints = 8;
const QSize kFormDialogUnits(362, 154);

// Where each control sits, in dialog units (the preview's place is the export's too).
const QRect kInfoPanelArea(7, 96, 170, 51);
const QRect kTitlePanelArea(185, 96, 170, 37);
const QRect kInfoCaptionArea(7, 87, 80, 9);
const QRect kTitleCaptionArea(185, 87, 80, 9);
const QRect kLensCaptionArea(12, 103, 34, 10);
const QRect kLensBoxArea(48, 101, 124, 14);
const QRect kPhotographerCaptionArea(12, 127, 34, 10);
const QRect kPhotographerArea(48, 125, 124, 14);
const QRect kTitleArea(190, 107, 160, 14);
const QRect kPrintButtonArea(305, 136, 50, 14);
const QRect kProgressArea(185, 138, 114, 9);

constexpr int kLargestZoomStep = static_cast<int>(kZoomSteps.size()) - 1;

// The zoom step of a factor, by exact comparison: anything but 1.2 and 1.4 is the first.
int ZoomStepOf(float zoomFactor)
{
    for (int step = kLargestZoomStep; step > 0; --step)
        if (zoomFactor == kZoomSteps[static_cast<std::size_t>(step)])
            return step;
    return 0;
}

void PaintPlain(QWidget* widget, const QColor& background, const QColor& text = {})
{
    QPalette colors = widget->palette();
    colors.setColor(QPalette::Window, background);
    if (text.isValid())
        colors.setColor(QPalette::WindowText, text);
    widget->setPalette(colors);
}

} // namespace

CQuilletView::CQuilletView(AppSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings), loader_([this](const QString& path) { return MakeLoadBody(path); })
{
    setFont(FormDialogFont());
    setAcceptDrops(true);
    setAutoFillBackground(true);
    PaintPlain(this, kFormColor);

    const auto makePanel = [this] {
        auto* panel = new QWidget(this);
        panel->setAutoFillBackground(true);
        PaintPlain(panel, kPanelColor);
        return panel;
    };
    previewPlaceholder_ = new QWidget(this);
    previewPlaceholder_->hide();
    infoPanel_ = makePanel();
    titlePanel_ = makePanel();

    const auto makeCaption = [this](bool heading) {
        auto* caption = new QLabel(this);
        PaintPlain(caption, kFormColor, kCaptionTextColor);
        caption->setAttribute(Qt::WA_TranslucentBackground);
        if (heading)
            caption->setFont(FormDialogFont(kHeadingFontPoints));
        return caption;
    };
    infoCaption_ = makeCaption(true);
    titleCaption_ = makeCaption(true);
    lensCaption_ = makeCaption(false);
    photographerCaption_ = makeCaption(false);

    auto* lensBox = new CColorComboBox(kFieldColor, kCaptionTextColor, this);
    lensBox_ = lensBox;
    // The box's own rules decide what is added; the stock insertion would add on Enter.
    lensBox_->setInsertPolicy(QComboBox::NoInsert);
    lensBox_->setDuplicatesEnabled(false);
    photographerEdit_ = new CColorEdit(kFieldColor, kCaptionTextColor, this);
    titleEdit_ = new CColorEdit(kFieldColor, kCaptionTextColor, this);
    printButton_ = new QPushButton(this);
    // Enter on the focused button presses it, as the form's dialog keys do.
    printButton_->setAutoDefault(true);
    progressBar = new QProgressBar(this);
    progressBar->setRange(0, 100);
    progressBar->setTextVisible(false);
    progressBar->hide();

    preview_ = new CSubScrollView(settings_, this);
    preview_->hide();

    // A file dropped anywhere on the form opens it; the fields would take its name as text.
    for (QWidget* field : {static_cast<QWidget*>(titleEdit_), static_cast<QWidget*>(photographerEdit_),
                           static_cast<QWidget*>(lensBox_), static_cast<QWidget*>(lensBox_->lineEdit())})
        if (field != nullptr)
            field->setAcceptDrops(false);

    for (QObject* watched : {static_cast<QObject*>(titleEdit_), static_cast<QObject*>(photographerEdit_),
                             static_cast<QObject*>(lensBox_), static_cast<QObject*>(lensBox_->lineEdit())})
        if (watched != nullptr)
            watched->installEventFilter(this);
    connect(lensBox_, &QComboBox::activated, this, [this](int) { OnLensSelChange(); });
    connect(printButton_, &QPushButton::clicked, this, [this] { OnFilePrint(); });
    connect(&loader_, &CPhotoLoadController::progressChanged, this, &CQuilletView::SetProgress);
    connect(&loader_, &CPhotoLoadController::loaded, this, &CQuilletView::OnPhotoLoaded);

    LayoutControls();
}

CQuilletView::~CQuilletView()
{
    OnDestroy();
}

namespace {

// The form's places were sized for the Japanese captions; a longer caption (English
// "Photographer") takes the room its text needs from the field beside it, keeping the gap.
void GiveCaptionItsWidth(QLabel* caption, QWidget* field)
{
    const int needed = caption->sizeHint().width();
    if (caption->text().isEmpty() || needed <= caption->width())
        return;
    const int gap = field->x() - (caption->x() + caption->width());
    caption->resize(needed, caption->height());
    const int shift = caption->x() + needed + gap - field->x();
    field->setGeometry(field->x() + shift, field->y(), field->width() - shift, field->height());
}

} // namespace

void CQuilletView::FitCaptions()
{
    GiveCaptionItsWidth(lensCaption_, lensBox_);
    GiveCaptionItsWidth(photographerCaption_, photographerEdit_);
}

void CQuilletView::LayoutControls()
{
    const DialogBaseUnits base = MeasureDialogBaseUnits(font(), *this);
    const auto place = [&base](QWidget* widget, const QRect& dialogUnits) {
        widget->setGeometry(DialogUnitsToPixels(dialogUnits, base));
    };
    place(previewPlaceholder_, kPreviewDialogUnits);
    place(preview_, kPreviewDialogUnits);
    place(infoPanel_, kInfoPanelArea);
    place(titlePanel_, kTitlePanelArea);
    place(infoCaption_, kInfoCaptionArea);
    place(titleCaption_, kTitleCaptionArea);
    place(lensCaption_, kLensCaptionArea);
    place(photographerCaption_, kPhotographerCaptionArea);
    place(lensBox_, kLensBoxArea);
    place(photographerEdit_, kPhotographerArea);
    place(titleEdit_, kTitleArea);
    place(printButton_, kPrintButtonArea);
    place(progressBar, kProgressArea);
    FitCaptions();
    setMinimumSize(DialogUnitsToPixels(QRect(QPoint(0, 0), kFormDialogUnits), base).size());
    resize(minimumSize());
}

void CQuilletView::OnInitialUpdate()
{
    if (initialUpdateDone_)
        return;
    initialUpdateDone_ = true;

    infoCaption_->setText(LoadResString(Ids::kFormShootingInfo));
    lensCaption_->setText(LoadResString(Ids::kFormLens));
    photographerCaption_->setText(LoadResString(Ids::kFormPhotographer));
    titleCaption_->setText(LoadResString(Ids::kFormTitle));
    printButton_->setText(LoadResString(Ids::kFormPrint));
    FitCaptions();
    // Each field is named by the caption beside it, for screen readers; the captions are
    // its labels.
    lensCaption_->setBuddy(lensBox_);
    photographerCaption_->setBuddy(photographerEdit_);
    titleCaption_->setBuddy(titleEdit_);
    lensBox_->setAccessibleName(lensCaption_->text());
    lensBox_->lineEdit()->setAccessibleName(lensCaption_->text());
    photographerEdit_->setAccessibleName(photographerCaption_->text());
    titleEdit_->setAccessibleName(titleCaption_->text());

    preview_->SetFormView(this);
    preview_->show();
    preview_->OnInitialUpdate();

    label_ = Label::FromSettings(settings_);
    preview_->texts.labelAuthor = label_.Photographer();
    preview_->scaling.previewScale = preview_->scaling.fitScale * settings_.zoomFactor;
    zoomStep = ZoomStepOf(settings_.zoomFactor);

    lensBox_->lineEdit()->setMaxLength(kMaxLensNameLength);
    titleEdit_->setMaxLength(kMaxTitleLength);
    photographerEdit_->setMaxLength(kMaxPhotographerLength);
    photographerEdit_->setText(settings_.photographerName);

    lensList_ = LensList(settings_.lensNames);
    lensBox_->clear();
    lensBox_->addItems(lensList_.Names());
    const int current = lensList_.Find(settings_.currentLensName);
    if (current >= 0)
        lensBox_->setCurrentIndex(current);
    SetLensItemHeights();

    preview_->RecalcLabelLayout();
}

// --- Label -------------------------------------------------------------------------

void CQuilletView::RefreshLabel()
{
    // The preferences set what the label shows.
    label_.SetShown(ShownFieldsOf(settings_));
    preview_->texts = label_.Texts();
    preview_->RecalcLabelLayout();
    preview_->ScrollToOriginAndRepaint();
}

namespace {

// After a commit the field shows what the label holds: the cleaned text, or the label's
// own again when the typed one was refused. True when the label changed.
bool ShowCommit(TextCommit commit, QLineEdit& edit, const QString& labelText)
{
    if (commit == TextCommit::Unchanged)
        return false;
    edit.setText(labelText);
    return commit == TextCommit::Committed;
}

} // namespace

void CQuilletView::CommitTitle()
{
    if (ShowCommit(label_.CommitTitle(titleEdit_->text()), *titleEdit_, label_.Title()))
        RefreshLabel();
}

void CQuilletView::CommitPhotographer(CommitKind kind)
{
    if (!ShowCommit(label_.CommitPhotographer(photographerEdit_->text()), *photographerEdit_, label_.Photographer()))
        return;
    // Enter makes the text the remembered name, even an empty one; leaving the field
    // keeps the remembered name when the field was cleared.
    if (kind == CommitKind::Enter || !label_.Photographer().isEmpty())
        settings_.photographerName = label_.Photographer();
    RefreshLabel();
}

void CQuilletView::CommitLensName()
{
    const LensList::Choice choice = lensList_.Commit(lensBox_->currentText());
    if (choice.added) {
        lensBox_->addItem(lensList_.Names().back());
        SetLensItemHeights();
    }
    lensBox_->setCurrentIndex(choice.index);
    // The field shows the item itself, so a name typed in another letter case or with a
    // control character shows as registered.
    if (lensBox_->currentIndex() >= 0)
        lensBox_->setEditText(lensBox_->itemText(lensBox_->currentIndex()));
    OnLensSelChange();
    if (choice.message)
        ShowMessageBox(this, LoadResString(*choice.message), MessageIcon::Warning);
}

void CQuilletView::OnLensSelChange()
{
    const int selected = lensBox_->currentIndex();
    if (selected < 0)
        return;
    const QString text = lensBox_->itemText(selected);
    if (text == settings_.currentLensName)
        return;
    settings_.currentLensName = text;
    label_.ChooseLens(text);
    RefreshLabel();
}

void CQuilletView::OnDeleteLensName()
{
    if (lensBox_->currentText() == kExifLens)
        return;
    if (ShowMessageBox(this, LoadResString(LensList::kDeleteQuestion), MessageIcon::Question,
                       QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok)
        return;
    // The shown text must be the selected item's: a name typed but never committed is
    // no item, and deleting the last selected one instead would lose another name.
    const int selected = lensBox_->currentIndex();
    if (selected <= 0 || lensBox_->itemText(selected) != lensBox_->currentText() || !lensList_.Remove(selected))
        return;
    lensBox_->removeItem(selected);
    lensBox_->setCurrentIndex(0);
    lensBox_->setEditText(kExifLens);
    settings_.currentLensName = kExifLens;
    label_.ChooseLens(kExifLens);
    label_.SetShown(ShownFieldsOf(settings_));
    preview_->texts.infoLines = label_.ComposeInfoLines();
    preview_->RecalcLabelLayout();
    preview_->viewport()->repaint();
}

void CQuilletView::SetLensItemHeights()
{
    // The owner-drawn box lines up with the edits: every line as high as the
    // photographer's field.
    const int height = photographerEdit_->contentsRect().height();
    lensBox_->setFixedHeight(photographerEdit_->height());
    for (int i = 0; i < lensBox_->count(); ++i)
        lensBox_->setItemData(i, QSize(0, height), Qt::SizeHintRole);
}

void CQuilletView::SaveLensList()
{
    settings_.lensNames = lensList_.Slots();
}

// --- Zoom ----------------------------------------------------------------------------

void CQuilletView::ApplyZoomStep(int step)
{
    zoomStep = std::clamp(step, 0, kLargestZoomStep);
    settings_.zoomFactor = kZoomSteps[static_cast<std::size_t>(zoomStep)];
    PreviewScaling& scaling = preview_->scaling;
    scaling.previewScale = zoomStep == 0 ? scaling.fitScale : scaling.fitScale * settings_.zoomFactor;
    RebuildLabelFonts(scaling, settings_);
    preview_->RecalcLabelLayout();
    preview_->ScrollToOriginAndRepaint();
}

void CQuilletView::OnZoomIn()
{
    ApplyZoomStep(ZoomStepOf(settings_.zoomFactor) + 1);
}

void CQuilletView::OnZoomOut()
{
    ApplyZoomStep(ZoomStepOf(settings_.zoomFactor) - 1);
}

// --- Edit commands -------------------------------------------------------------------

QWidget* CQuilletView::FocusedTextControl() const
{
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr)
        return nullptr;
    if (focus == titleEdit_ || focus == photographerEdit_)
        return focus;
    if (focus == lensBox_ || focus == lensBox_->lineEdit())
        return lensBox_->lineEdit();
    return nullptr;
}

void CQuilletView::OnEditUndo()
{
    QWidget* focus = FocusedTextControl();
    if (focus == titleEdit_) {
        titleEdit_->undo();
        titleUndone = 1;
    } else if (focus == photographerEdit_) {
        photographerEdit_->undo();
        photographerUndone = 1;
    }
}

namespace {

// Redo is the other half of a single-level undo that swaps the last change back and
// forth: right after Undo it restores the undone text, and after typing that followed
// the Undo it takes that typing back, as a second Undo would.
void SwapBackLastChange(QLineEdit& edit)
{
    if (edit.isRedoAvailable())
        edit.redo();
    else
        edit.undo();
}

// The clipboard and delete commands act on the edit field that has the focus, and do
// nothing while none has it.
template <typename Command>
void RunOnEdit(QWidget* focused, Command command)
{
    if (auto* edit = qobject_cast<QLineEdit*>(focused))
        std::invoke(command, edit);
}

} // namespace

void CQuilletView::OnEditRedo()
{
    QWidget* focus = FocusedTextControl();
    if (focus == titleEdit_) {
        SwapBackLastChange(*titleEdit_);
        titleUndone = 0;
    } else if (focus == photographerEdit_) {
        SwapBackLastChange(*photographerEdit_);
        photographerUndone = 0;
    }
}

void CQuilletView::OnEditCut()
{
    RunOnEdit(FocusedTextControl(), &QLineEdit::cut);
}

void CQuilletView::OnEditCopy()
{
    RunOnEdit(FocusedTextControl(), &QLineEdit::copy);
}

void CQuilletView::OnEditPaste()
{
    RunOnEdit(FocusedTextControl(), &QLineEdit::paste);
}

void CQuilletView::OnEditClear()
{
    RunOnEdit(FocusedTextControl(), &QLineEdit::del);
}

void CQuilletView::OnEditSelectAll()
{
    if (auto* edit = qobject_cast<QLineEdit*>(FocusedTextControl())) {
        edit->selectAll();
        edit->end(true);
    }
}

// --- Commands --------------------------------------------------------------------------

bool CQuilletView::IsCommandEnabled(int command) const
{
    QWidget* focus = QApplication::focusWidget();
    auto* textControl = qobject_cast<QLineEdit*>(FocusedTextControl());
    const bool onPrintButton = focus == printButton_;
    switch (command) {
    case kCmdUndo:
        return (textControl == titleEdit_ && titleEdit_->isUndoAvailable() && titleUndone != 1) ||
               (textControl == photographerEdit_ && photographerEdit_->isUndoAvailable() && photographerUndone != 1);
    case kCmdRedo:
        return (textControl == titleEdit_ && titleUndone == 1) ||
               (textControl == photographerEdit_ && photographerUndone == 1);
    case kCmdCut:
    case kCmdCopy:
    case kCmdClear:
        if (onPrintButton)
            return false;
        return textControl == nullptr || textControl->hasSelectedText();
    case kCmdPaste:
        if (focus == nullptr || onPrintButton)
            return false;
        return !QGuiApplication::clipboard()->text().isEmpty();
    case kCmdSelectAll: return focus != nullptr && !onPrintButton;
    case kCmdDeleteLensName: return LensList::MayDelete(lensBox_->currentText());
    case kCmdZoomIn: return CSubScrollView::IsZoomInEnabled(settings_.zoomFactor);
    case kCmdZoomOut: return CSubScrollView::IsZoomOutEnabled(settings_.zoomFactor);
    default: return true;
    }
}

bool CQuilletView::OnCommand(int command)
{
    switch (command) {
    case kCmdOpen: OnFileOpen(); return true;
    case kCmdPrint: OnFilePrint(); return true;
    case kCmdExit: OnAppExit(); return true;
    case kCmdUndo: OnEditUndo(); return true;
    case kCmdRedo: OnEditRedo(); return true;
    case kCmdCut: OnEditCut(); return true;
    case kCmdCopy: OnEditCopy(); return true;
    case kCmdPaste: OnEditPaste(); return true;
    case kCmdClear: OnEditClear(); return true;
    case kCmdSelectAll: OnEditSelectAll(); return true;
    case kCmdDeleteLensName: OnDeleteLensName(); return true;
    case kCmdZoomIn: OnZoomIn(); return true;
    case kCmdZoomOut: OnZoomOut(); return true;
    case kCmdPreferences: OnPreferences(); return true;
    case kCmdHelp: OnHelp(); return true;
    default: return false;
    }
}

void CQuilletView::OnAppExit()
{
    // As the close box would: the top-level window decides and the views go with it.
    window()->close();
}

void CQuilletView::OnPreferences()
{
    CPreference dialog(settings_, this, &preview_->scaling);
    if (dialog.DoModal() != QDialog::Accepted)
        return;
    RefreshLabel();
    update();
}

QString PrintFileName(const QString& jobName)
{
    // A name a file system takes: no folder separators or control characters, and a
    // name at all.
    QString name = StripControlChars(jobName);
    name.replace(u'/', u'_');
    name = name.trimmed();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot > 0 && name.indexOf(u' ', dot) < 0)
        name.truncate(dot);
    if (name.isEmpty() || name == u"." || name == u"..")
        name = QStringLiteral("label");
    return name + QStringLiteral(".pdf");
}

QString FindHelpPage(const QString& programFolder)
{
    // Beside the program in the build folder, or in the data folder of an installed copy
    // (share/quillet beside bin/).
    const QDir folder(programFolder);
    // The page in the interface's language: index.html is Japanese, index.en.html English.
    const QString name = CurrentLanguage() == Language::kJapanese ? QStringLiteral("index.html")
                                                                   : QStringLiteral("index.en.html");
    for (const QString& candidate : {folder.filePath(QStringLiteral("help/") + name),
                                     folder.filePath(QStringLiteral("../share/quillet/help/") + name)})
        if (QFileInfo(candidate).isFile())
            return QDir::cleanPath(candidate);
    return {};
}

void CQuilletView::OnHelp()
{
    const QString page = FindHelpPage(QCoreApplication::applicationDirPath());
    if (page.isEmpty()) {
        ShowMessageBox(this, LoadResString(Ids::kHelpMissing), MessageIcon::Warning);
        return;
    }
    // Shown in a window of the program's own: a desktop without a graphical browser would
    // take the page to a text browser or nowhere, and say nothing.
    const bool opened = helpOpener_ ? helpOpener_(page) : ShowHelpPage(page);
    if (!opened)
        ShowMessageBox(this, LoadResString(Ids::kHelpCannotOpen).arg(page), MessageIcon::Warning);
}

bool CQuilletView::ShowHelpPage(const QString& page)
{
    if (!QFileInfo(page).isFile())
        return false;
    if (!helpWindow_) {
        helpWindow_ = new QTextBrowser(this);
        helpWindow_->setWindowFlags(Qt::Window);
        helpWindow_->setWindowTitle(LoadResString(Ids::kHelpWindowTitle));
        helpWindow_->setOpenExternalLinks(true);
        // The page reads as a page: dark text on a light ground.
        QPalette colours = helpWindow_->palette();
        colours.setColor(QPalette::Base, QColor(250, 250, 250));
        colours.setColor(QPalette::Text, QColor(20, 20, 20));
        helpWindow_->setPalette(colours);
        helpWindow_->resize(window()->width(), std::max(window()->height(), 480));
        auto* close = new QShortcut(QKeySequence::Close, helpWindow_);
        connect(close, &QShortcut::activated, helpWindow_, &QWidget::close);
        auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), helpWindow_);
        connect(escape, &QShortcut::activated, helpWindow_, &QWidget::close);
    }
    helpWindow_->setSource(QUrl::fromLocalFile(page));
    if (helpWindow_->document()->isEmpty())
        return false;
    helpWindow_->show();
    helpWindow_->raise();
    helpWindow_->activateWindow();
    return true;
}

void CQuilletView::SetHelpOpener(HelpOpener opener)
{
    helpOpener_ = std::move(opener);
}

// --- Printing --------------------------------------------------------------------------

void CQuilletView::SetPrintDialogRunner(PrintDialogRunner runner)
{
    printDialogRunner_ = std::move(runner);
}

void CQuilletView::OnFilePrint()
{
    PrintLabels({LabelDrawing::Of(label_)}, label_.JobName());
}

bool CQuilletView::PrintLabels(const std::vector<LabelDrawing>& labels, const QString& jobName)
{
    // A label longer than a label may be is refused first, measured on the stand-in
    // printer; the printer chosen in the dialog measures it again as it prints.
    for (const LabelDrawing& label : labels) {
        if (IsLabelTooLong(MeasurePrintedLabelLength(label.texts, label.photo, settings_).value_or(0))) {
            ShowMessageBox(this, LoadResString(Ids::kLabelTooLong), MessageIcon::Warning);
            return false;
        }
    }
    // Printing needs the scheduler, as it is now: one that does not answer is named, rather
    // than a print dialog that would wait for it for minutes.
    AskPrintSchedulerAgain();
    if (WaitForPrintScheduler() != SchedulerAnswer::Answers) {
        ShowMessageBox(this, LoadResString(Ids::kSchedulerSilent), MessageIcon::Warning);
        return false;
    }
    if (!printer_) {
        // The tape queue printed on last, on the paper it has loaded; before any, or when it
        // is gone, the default queue; without any queue the dialog can still print into a
        // file.
        printer_ = OpenStartingPrinter(settings_);
        if (!printer_)
            printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    PresetFirstPrint(*printer_, printCount);
    // The dialog proposes a file named after the job (the photo, or the series' table),
    // not after a window; a file chosen before stays in its folder under the new name.
    printer_->setDocName(jobName);
    if (printer_->outputFormat() == QPrinter::PdfFormat && !printer_->outputFileName().isEmpty())
        printer_->setOutputFileName(QFileInfo(printer_->outputFileName()).dir().filePath(PrintFileName(jobName)));
    bool accepted = false;
    if (printDialogRunner_) {
        accepted = printDialogRunner_(*printer_, this);
    } else {
        QPrintDialog dialog(printer_.get(), this);
        // Its pages are the labels: page N is label N.
        const int pages = static_cast<int>(std::min<std::size_t>(labels.size(), INT_MAX));
        dialog.setMinMax(1, pages);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    if (!accepted)
        return false;
    // What the chosen printer will do to the label, said before anything is sent. On tape
    // narrower or wider than the label the user chooses whether it is scaled to the tape;
    // the queue's last choice is the default, and is kept for the queue.
    const QString queue = printer_->printerName();
    TapeFit fit = RememberedTapeFit(settings_, queue);
    const QStringList warnings = PrintWarnings(*printer_);
    if (const FitTapeOffer offer = OfferFitTape(*printer_); offer != FitTapeOffer::None) {
        QStringList text = warnings;
        text.append(FitTapeQuestion(*printer_, offer));
        const QMessageBox::StandardButton answer =
            ShowMessageBox(this, text.join(u'\n'), MessageIcon::Question,
                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                           fit == TapeFit::FitTape ? QMessageBox::Yes : QMessageBox::No);
        if (answer != QMessageBox::Yes && answer != QMessageBox::No)
            return false;
        fit = answer == QMessageBox::Yes ? TapeFit::FitTape : TapeFit::LabelSize;
        if (!queue.isEmpty() &&
            (settings_.fitTapeByQueue.contains(queue) || settings_.fitTapeByQueue.size() < kMaxFitTapeQueues))
            settings_.fitTapeByQueue.insert(queue, fit == TapeFit::FitTape);
    } else if (!warnings.isEmpty() &&
               ShowMessageBox(this, warnings.join(u'\n') + u'\n' + LoadResString(Ids::kPrintAnyway),
                              MessageIcon::Warning, QMessageBox::Ok | QMessageBox::Cancel) != QMessageBox::Ok) {
        return false;
    }
    lastPrint_ = ::PrintLabels(*printer_, labels, settings_, jobName, printJob_, fit);
    // A tape queue that printed is where the next run's print dialog starts.
    if (lastPrint_.printed && printer_->outputFormat() == QPrinter::NativeFormat &&
        IsTapePaper(printer_->pageLayout().pageSize()))
        settings_.printerName = printer_->printerName();
    if (!lastPrint_.printed) {
        // The scheduler's refusals that the program knows are said in the interface's language.
        QString reason = lastPrint_.error;
        if (lastPrint_.gone == PrintOutcome::Gone::Scheduler)
            reason = LoadResString(Ids::kSchedulerGone);
        else if (lastPrint_.gone == PrintOutcome::Gone::Queue)
            reason = LoadResString(Ids::kQueueGone).arg(printer_->printerName());
        ShowMessageBox(this, LoadResString(Ids::kPrintFailed).arg(reason), MessageIcon::Warning);
    }
    return lastPrint_.printed;
}

// --- Loading ---------------------------------------------------------------------------

void CQuilletView::SetOpenDialogRunner(OpenDialogRunner runner)
{
    openDialogRunner_ = std::move(runner);
}

void CQuilletView::OnFileOpen()
{
    const QString filter = OpenDialogFilter(LoadResString(Ids::kOpenFilter));
    // The dialog starts where the last photo came from; before any, in the toolkit's own
    // choice of folder.
    const QString last = label_.PhotoPath();
    const QString folder = last.isEmpty() ? QString() : QFileInfo(last).absolutePath();
    const QString chosen = openDialogRunner_ ? openDialogRunner_(this, filter, folder)
                                             : QFileDialog::getOpenFileName(nullptr, QString(), folder, filter);
    if (!chosen.isEmpty())
        StartPhotoLoad(chosen);
}

void CQuilletView::OpenDroppedFiles(const QStringList& paths)
{
    if (!paths.isEmpty())
        StartPhotoLoad(paths.front());
}

void CQuilletView::OpenCommandLinePhoto(const QString& path)
{
    StartPhotoLoad(path);
}

bool CQuilletView::StartPhotoLoad(const QString& path)
{
    return loader_.Request(path);
}

CPhotoLoadController::LoadBody CQuilletView::MakeLoadBody(const QString& path)
{
    // The loader gets its own copies: it reads nothing the window may change meanwhile.
    return [path, pixelsPerInch = logicalDpiY(), previous = label_.Thumbnail()](std::stop_token stop) {
        return RunPhotoLoad(path, pixelsPerInch, previous, stop);
    };
}

void CQuilletView::SetProgress(int position, bool visible)
{
    // A load that gives no measure of its progress shows a moving bar, so that a photo
    // that takes seconds does not look frozen.
    if (position == CPhotoLoadController::kBusy) {
        progressBar->setRange(0, 0);
    } else {
        progressBar->setRange(0, 100);
        progressBar->setValue(position);
    }
    progressBar->setVisible(visible);
}

void CQuilletView::OnPhotoLoaded(const PhotoLoadOutcome& outcome)
{
    const int code = outcome.loadResult;
    // The new photo is exchanged whole, here on the window's thread.
    const LoadVerdict verdict = label_.TakePhoto(loader_.LoadPath(), outcome);
    if (verdict == LoadVerdict::Unusable) {
        ShowMessageBox(this, LoadResString(UnusablePhotoMessage(code)), MessageIcon::Warning);
    } else {
        preview_->thumbnail = label_.Thumbnail();
        if (verdict == LoadVerdict::OutOfMemoryThenRefresh)
            ShowMessageBox(this, LoadResString(Ids::kOutOfMemory), MessageIcon::Warning);
        preview_->photoPath = label_.PhotoPath();
        RefreshLabel();
    }
    emit photoLoaded(code);
}

void CQuilletView::SaveStateToSettings()
{
    // A form that never came up has no list and no window worth remembering.
    if (!initialUpdateDone_)
        return;
    SaveLensList();
    // The frame's corner, which is also the one the next start places, in its screen's
    // own pixels.
    QPoint corner = window()->frameGeometry().topLeft();
    if (const QScreen* screen = window()->screen()) {
        corner = ToDevicePixels(corner, screen->geometry().topLeft(), screen->devicePixelRatio());
        settings_.windowScreen = screen->name();
    }
    settings_.windowLeft = corner.x();
    settings_.windowTop = corner.y();
}

void CQuilletView::OnDestroy()
{
    SaveStateToSettings();
    // The loader writes nothing of ours, but its completion is for us: it is stopped and
    // waited for, and a request it kept is dropped.
    loader_.Stop();
}

// --- Events ----------------------------------------------------------------------------

void CQuilletView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    OnInitialUpdate();
}

namespace {

// The edit command a key press stands for; 0 for none. The fields' own undo and redo
// keys that are no accelerator (Ctrl+Shift+Z) stand for nothing but are still taken
// from the fields, or they would undo past the flags.
std::optional<int> EditCommandOfKey(const QKeyEvent& key)
{
    const QKeyCombination pressed(key.modifiers() & ~Qt::KeypadModifier, Qt::Key(key.key()));
    // The text fields would handle these keys themselves, past the form's enabling rules
    // and its undone flags, so the form takes them.
    for (const Accelerator& row : kAccelerators)
        if (row.keys == pressed && IsEditCommand(row.command))
            return row.command;
    if (key.matches(QKeySequence::Undo) || key.matches(QKeySequence::Redo))
        return 0;
    return std::nullopt;
}

} // namespace

bool CQuilletView::eventFilter(QObject* watched, QEvent* event)
{
    const bool inLensBox = watched == lensBox_ || watched == lensBox_->lineEdit();
    const bool inTextControl = inLensBox || watched == titleEdit_ || watched == photographerEdit_;
    if (inTextControl && (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)) {
        if (const std::optional<int> command = EditCommandOfKey(*static_cast<QKeyEvent*>(event))) {
            // Claiming the override keeps the frame's shortcut from running the command a
            // second time; the key press that follows runs it here, when it is enabled.
            event->accept();
            if (event->type() == QEvent::KeyPress && *command != 0 && IsCommandEnabled(*command))
                OnCommand(*command);
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            if (watched == titleEdit_)
                CommitTitle();
            else if (watched == photographerEdit_)
                CommitPhotographer(CommitKind::Enter);
            else if (inLensBox)
                CommitLensName();
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Switching to another program commits nothing; neither does a menu or the box's
        // own list opening over the field. A window of this program taking the focus (the print
        // dialog, a message box) does commit, so that what it prints or checks is the
        // text the user sees.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        const bool toAnotherProgram = reason == Qt::ActiveWindowFocusReason && QApplication::activeWindow() == nullptr;
        // A menu opened from the keyboard takes the focus to the menu bar and gives it back
        // when it closes; opened with the mouse it takes none. Both leave the field alone,
        // so its undo survives for the Edit menu's Undo.
        const bool toMenu = reason == Qt::PopupFocusReason || reason == Qt::MenuBarFocusReason;
        if (!toAnotherProgram && !toMenu) {
            if (watched == titleEdit_)
                CommitTitle();
            else if (watched == photographerEdit_)
                CommitPhotographer(CommitKind::Leave);
            else if (inLensBox)
                CommitLensName();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CQuilletView::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void CQuilletView::dropEvent(QDropEvent* event)
{
    QStringList paths;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            paths << PathFromUrl(url);
    OpenDroppedFiles(paths);
    event->acceptProposedAction();
}
