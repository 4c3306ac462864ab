#pragma once
// Printing the label as one page: measured on the chosen printer, the page as long as
// the label, and the whole label turned by 180° (texts and photo), as the label
// printer's driver expects it.

#include "draw/PrintedLabel.h"
#include "print/PrintQueue.h"

#include <QPageSize>
#include <QSizeF>
#include <QString>

#include <memory>
#include <vector>

#include <cstdint>

class QPainter;
class QPrinter;
class QTemporaryDir;

// Before the print dialog: only the first print of a run presets landscape, so a later
// choice of the user in the dialog sticks. Counts the print.
void PresetFirstPrint(QPrinter& printer, std::int32_t& printCount);

// Measures the label on `printer` and sets the paper's length to the label's length,
// keeping its width. False, with the page untouched, when a print font cannot be made.
bool SizePaperToLabel(QPrinter& printer, const LabelTexts& texts, const PhotoShape& photo, const AppSettings& settings,
                      LabelPrintJob& job, TapeFit fit = TapeFit::LabelSize);

// One print job on one printer, a page per label, each page as long as its own label.
// What is drawn goes first into a private spool file (or, for a printer that writes a
// file, into that file) and reaches the queue only at Finish, so a job that fails on the
// way sends nothing.
//
// The scheduler's own first step puts every page of a job on one paper size, that of the
// job. A job of more than one label (`labels`, as many as will be added) therefore turns
// its landscape pages onto the paper itself, the way the queue's description turns
// landscape pages, and hands the pages over as they are, so that each keeps its own
// length; it makes the copies the skipped step would have made (each label again in a
// row, or collated the whole series again).
class LabelPrintSpool
{
public:
    explicit LabelPrintSpool(QPrinter& printer, std::size_t labels = 1, TapeFit fit = TapeFit::LabelSize);
    ~LabelPrintSpool();
    LabelPrintSpool(const LabelPrintSpool&) = delete;
    LabelPrintSpool& operator=(const LabelPrintSpool&) = delete;

    // Measures `label` on the printer, sets the page's length to it and draws it on a page
    // of its own; `job` keeps what was measured. False when it could not be drawn; a label
    // refused as too long (`job.tooLong`) leaves the job as it was, for the next label.
    bool AddLabel(const LabelDrawing& label, const AppSettings& settings, LabelPrintJob& job);

    // Ends the drawing, writes every page's exact size into the file and sends it to the
    // printer's queue as a job named `jobName`. Without a page nothing is sent.
    PrintOutcome Finish(const QString& jobName);

    // What to say when the disk of the job's spool folder (or of the temporary folder it
    // was to be made in) is full; empty when it is not, or the job has no spool folder.
    QString FullDisk() const;

private:
    // A queue that would give the page a size it lists near the page's own instead gets the
    // page a little narrower than that size (the label centred on it again), so that the
    // label keeps its length.
    void KeepOwnSize(LabelPrintJob& job);
    bool DrawPage(const LabelDrawing& label, const AppSettings& settings, const LabelPrintJob& job, bool first);

    QPrinter& printer_;
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<QTemporaryDir> spoolDir_;
    QString outputPath_;
    std::vector<QSizeF> pagePoints_;
    QPageSize tape_; // the paper the job started on
    std::size_t labels_ = 1;
    TapeFit fit_ = TapeFit::LabelSize;
    bool turnPages_ = false; // the pages are drawn turned onto portrait paper
    QueueTraits queue_;      // of the printer's queue, when it prints on one
    int copies_ = 1;         // when the pages are turned: copies the spool makes itself
    bool failed_ = false;
};

// The whole job of one label: begin, one page, end; `job` keeps what was measured.
PrintOutcome PrintLabel(QPrinter& printer, const LabelDrawing& label, const AppSettings& settings,
                        const QString& jobName, LabelPrintJob& job, TapeFit fit = TapeFit::LabelSize);

// One job of many labels, a page each in their order, each page as long as its label;
// `job` keeps what was measured for the last. Nothing is sent unless every page was drawn.
// A page range chosen in the print dialog picks the labels (page N is label N). A label
// too long refuses the whole job, said in the outcome's error.
PrintOutcome PrintLabels(QPrinter& printer, const std::vector<LabelDrawing>& labels, const AppSettings& settings,
                         const QString& jobName, LabelPrintJob& job, TapeFit fit = TapeFit::LabelSize);
