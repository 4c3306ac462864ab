#pragma once
// A printer's page for the label: the queue's own paper, drawn on from the paper's corner,
// and what to tell the user when that paper is not the label's tape.

#include "draw/LabelLayout.h"
#include "draw/PageSetup.h"
#include "draw/PrintedLabel.h"
#include "label/LabelPlan.h"

#include <QString>
#include <QStringList>

#include <memory>

class QPrinter;

// Drawing starts at the paper's corner, not at a margin: a tape has no room for the
// 10-point margins a new printer starts with. The margins become the queue's own minimum
// ones (0 where it prints to the edge), which only say where the printer stops printing.
void UseWholePage(QPrinter& printer);

// A printer made for a queue starts on a sheet of its own choosing; this puts it on the
// queue's default paper (the tape loaded), and on the whole page. Nothing changes for a
// printer that writes a file.
void UseQueueDefaults(QPrinter& printer);

// The queues whose default paper is tape, in the scheduler's order.
QStringList TapeQueueNames();

// What to tell the user before printing on `printer`, as it is set up now, the label
// printed at its size or fitted to the tape: that it prints less across the tape than
// the label's band needs (how much is lost at each side, and which parts), or that its
// paper is a sheet, not tape (with the tape queues there are). Empty when the label fits.
QStringList PrintWarnings(const QPrinter& printer, TapeFit fit = TapeFit::LabelSize);

// Whether to offer the label scaled to the tape on `printer` as it is set up now: on tape
// whose printable band cuts the label's band, or on tape that prints at least 5 % wider
// than the label (which would then print centred with room at both sides). None on a
// sheet and on tape that prints the label as it is.
enum class FitTapeOffer { None, Narrow, Wide };
FitTapeOffer OfferFitTape(const QPrinter& printer);

// The question that offers it: the printable band and the one factor the label is scaled by.
QString FitTapeQuestion(const QPrinter& printer, FitTapeOffer offer);

// How a print on the queue `queueName` is laid out when the user gives no choice: as the
// user last chose on that queue, at the label's size before any choice.
TapeFit RememberedTapeFit(const AppSettings& settings, const QString& queueName);

// The parts a narrow band cuts, named for the user in one line.
QString CutPartsText(const BandCut& cut);

// How long opening the default printer may wait for the print scheduler's answer.
enum class SchedulerWait {
    UpToTheLimit, // for the answer, which comes within a few seconds
    None,         // not at all: no printer while the scheduler has not answered yet
};

// The system's default printer, or null when there is none or the print scheduler does not
// answer (within the wait allowed).
std::unique_ptr<QPrinter> OpenDefaultPrinter(SchedulerWait wait = SchedulerWait::UpToTheLimit);

// The printer the print dialog starts on, which is also the one the label is measured on:
// the tape queue printed on last (`settings.printerName`) while the scheduler still has
// it, else the system's default printer; null as for OpenDefaultPrinter.
std::unique_ptr<QPrinter> OpenStartingPrinter(const AppSettings& settings,
                                              SchedulerWait wait = SchedulerWait::UpToTheLimit);

// The layout of RecalcLabelLayout on the starting printer, opened anew for every call, once
// the print scheduler has answered; until then (and when it does not answer) on the
// stand-in printer. This never waits for the scheduler.
void RecalcLabelLayout(LabelLayoutState& state, const LabelTexts& texts, const PhotoShape& photo,
                       const AppSettings& settings, const PreviewScaling& scaling, QPaintDevice& preview);
