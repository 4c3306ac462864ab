#pragma once
// The main form: the label preview over the editing controls (lens name, photographer,
// title, print button), the commands of the File, Edit, View, Settings and Help menus,
// and the photo-loading pipeline with its one worker thread.

#include "image/PhotoThumbnail.h"
#include "label/Label.h"
#include "label/LensList.h"
#include "print/LabelPrinting.h"
#include "settings/AppSettings.h"
#include "shootinginfo/ShootingInfo.h"
#include "ui/Commands.h"
#include "ui/PhotoLoadController.h"
#include "ui/SubScrollView.h"

#include <QEvent>
#include <QPointer>
#include <QTextBrowser>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QProgressBar;
class QPushButton;


// The help page in `programFolder` or in the data folder of an installed copy; empty when
// there is none.
QString FindHelpPage(const QString& programFolder);
// The file name the print dialog proposes for a job printed into a file.
QString PrintFileName(const QString& jobName);

class CQuilletView : public QWidget, public CPreviewHost
{
    Q_OBJECT
public:
    // The command numbers, as CQuilletView::kCmdOpen and so on.
    using enum Command;

    // The form edits `settings` (the run's settings record), which must outlive it.
    explicit CQuilletView(AppSettings& settings, QWidget* parent = nullptr);
    ~CQuilletView() override;
    CQuilletView(const CQuilletView&) = delete;
    CQuilletView& operator=(const CQuilletView&) = delete;

    // Builds the preview and fills the controls from the settings; runs once, on first
    // show or when called before.
    void OnInitialUpdate();

    // --- Commands (the frame's menu and accelerators call these) -------------------------
    void OnFileOpen();  // the open dialog, then the load
    void OnFilePrint(); // also the print button
    void OnAppExit();   // asks the top-level window to close
    void OnEditUndo();
    void OnEditRedo();
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    void OnEditClear();
    void OnEditSelectAll();
    void OnDeleteLensName();
    void OnZoomIn();
    void OnZoomOut();
    void OnPreferences();
    void OnHelp();
    void OpenCommandLinePhoto(const QString& path);
    // Copies the lens list and the window's corner into the settings (a form that never
    // came up has nothing to copy). Runs when the window closes and again as it goes.
    void SaveStateToSettings();

    // Whether a command is enabled now (the menu asks before it opens).
    bool IsCommandEnabled(int command) const;
    // Runs a command by its number; false for a number the form does not handle.
    bool OnCommand(int command) override;
    const ShootingInfo& LabelFields() const override { return label_.Fields(); }
    // The label the form shows and edits.
    const Label& CurrentLabel() const { return label_; }

    // --- Label -----------------------------------------------------------------------
    // Recompose, lay out, scroll the preview to its origin and repaint it.
    void RefreshLabel();
    void CommitTitle();
    enum class CommitKind { Enter, Leave };
    void CommitPhotographer(CommitKind kind);
    void CommitLensName();

    // --- Loading ---------------------------------------------------------------------
    // Starts the loader for `path`; while a load runs, the request waits for it to end
    // (the newest request wins). False when the load did not start now.
    bool StartPhotoLoad(const QString& path);
    bool IsLoading() const { return loader_.IsBusy(); }
    // The photo being loaded, or the one loaded last.
    const QString& LoadPath() const { return loader_.LoadPath(); }
    // The files of a drop: only the first is opened.
    void OpenDroppedFiles(const QStringList& paths);

    // Where the printer of the print command comes from; tests give a PDF printer and
    // answer the dialog themselves. Returns false when the user cancels.
    using PrintDialogRunner = std::function<bool(QPrinter& printer, QWidget* parent)>;
    void SetPrintDialogRunner(PrintDialogRunner runner);
    // The print command for any labels: the first print's preset, the print dialog on the
    // run's printer, then one job of a page per label (the series window prints so too).
    // False when the dialog was cancelled or the job could not be printed.
    bool PrintLabels(const std::vector<LabelDrawing>& labels, const QString& jobName);
    // Where the open dialog's choice comes from; empty for a cancelled dialog.
    using OpenDialogRunner = std::function<QString(QWidget* parent, const QString& filter, const QString& folder)>;
    void SetOpenDialogRunner(OpenDialogRunner runner);
    // Shows the help page in the program's own help window; false when it cannot be read.
    bool ShowHelpPage(const QString& page);
    QTextBrowser* HelpWindow() const { return helpWindow_; }
    // Opens the help page; tests replace it so that no window opens.
    using HelpOpener = std::function<bool(const QString& path)>;
    void SetHelpOpener(HelpOpener opener);

    // --- State the menu and tests read -----------------------------------------------
    CSubScrollView* Preview() const { return preview_; }
    QLineEdit* TitleEdit() const { return titleEdit_; }
    QLineEdit* PhotographerEdit() const { return photographerEdit_; }
    QComboBox* LensBox() const { return lensBox_; }
    QProgressBar* ProgressBar() const { return progressBar; }
    QPushButton* PrintButton() const { return printButton_; }

    std::int32_t PrintCount() const { return printCount; }
    // What became of the last print that was sent (or tried).
    const PrintOutcome& LastPrint() const { return lastPrint_; }
    const LabelPrintJob& LastPrintJob() const { return printJob_; }
    std::int32_t ZoomStep() const { return zoomStep; }
    std::int32_t TitleUndone() const { return titleUndone; }
    std::int32_t PhotographerUndone() const { return photographerUndone; }

signals:
    // After the completion of every load has been handled, with the load result.
    void photoLoaded(int loadResult);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    CPhotoLoadController::LoadBody MakeLoadBody(const QString& path);
    void OnPhotoLoaded(const PhotoLoadOutcome& outcome);
    void SetProgress(int position, bool visible);
    void ApplyZoomStep(int step);
    void OnLensSelChange();
    void SetLensItemHeights();
    void SaveLensList();
    void OnDestroy();
    QWidget* FocusedTextControl() const;
    void FitCaptions();
    void LayoutControls();

    AppSettings& settings_;
    Label label_;
    LensList lensList_;
    std::int32_t printCount = 0;
    std::int32_t zoomStep = 0;
    std::int32_t titleUndone = 0;
    std::int32_t photographerUndone = 0;

    CSubScrollView* preview_ = nullptr;
    QWidget* previewPlaceholder_ = nullptr;
    QWidget* infoPanel_ = nullptr;
    QWidget* titlePanel_ = nullptr;
    QComboBox* lensBox_ = nullptr;
    QLineEdit* photographerEdit_ = nullptr;
    QLineEdit* titleEdit_ = nullptr;
    QPushButton* printButton_ = nullptr;
    QLabel* infoCaption_ = nullptr;
    QLabel* lensCaption_ = nullptr;
    QLabel* photographerCaption_ = nullptr;
    QLabel* titleCaption_ = nullptr;
    QProgressBar* progressBar = nullptr;

    CPhotoLoadController loader_;
    std::unique_ptr<QPrinter> printer_; // kept for the run, so the dialog's choices stick
    LabelPrintJob printJob_;
    PrintOutcome lastPrint_;

    PrintDialogRunner printDialogRunner_;
    OpenDialogRunner openDialogRunner_;
    QPointer<QTextBrowser> helpWindow_;
    HelpOpener helpOpener_;
    bool initialUpdateDone_ = false;
};
