#include "export/ExportCommand.h"

#include "cli/CommandLine.h"
#include "cli/JsonText.h"
#include "cli/SeriesJob.h"
#include "draw/DarkPalette.h"
#include "draw/DeviceCanvas.h"
#include "draw/LabelLayout.h"
#include "draw/LabelPreview.h"
#include "draw/PageSetup.h"
#include "draw/PdfPageSizes.h"
#include "draw/PrintedLabel.h"
#include "draw/PreviewGeometry.h"
#include "draw/SpoolFolder.h"
#include "loader/PhotoLoader.h"
#include "platform/PathBytes.h"
#include "platform/WholeFileWriter.h"
#include "platform/WinResult.h"
#include "res/FileWriteReason.h"
#include "res/StringTable.h"
#include "settings/AppSettings.h"
#include "text/TextRules.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <limits>
#include <memory>

#include <sys/stat.h>

namespace {

// The label is 18 mm high, which is the tape's width on the label printer.
constexpr int kTapeWidthTenthsOfMm = 180;
// The resolution of the printed pages in a PDF, as a printer's at its finest.
constexpr int kPdfPixelsPerInch = 1200;

QImage PreviewImage(int width, int height)
{
    QImage image(std::max(width, 1), std::max(height, 1), QImage::Format_RGB32);
    const int dotsPerMeter = qRound(kCommandLinePixelsPerInch / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    return image;
}

// Puts `bytes` in place of `target`, whole or not at all; false, with the reason on `err`,
// when it could not.
bool WriteExportFile(const QString& target, const QByteArray& bytes, QTextStream& err)
{
    const FileWriteResult written = WriteWholeFile(ToFileSystemPath(target),
                                                   std::span(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                                             static_cast<std::size_t>(bytes.size())));
    if (!written.Ok())
        err << "quillet: " << LoadResString(Ids::kCliCannotWrite).arg(target, FileWriteReasonText(written))
            << Qt::endl;
    return written.Ok();
}

// The folder above an output folder ("a/b/" is in "a"; "b/" in the working folder).
QByteArray ParentFolderBytes(const QString& folder)
{
    QByteArray path = PathToBytes(folder);
    while (path.size() > 1 && path.endsWith('/'))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// An output folder may be missing, but not the folder it is in: a mistyped path would
// otherwise become a tree of new folders. False, with the reason on err, when the folder
// cannot be used.
bool CheckOutputFolder(const QString& folder, QTextStream& err)
{
    struct stat info{};
    if (::stat(PathToBytes(folder).constData(), &info) == 0 || errno != ENOENT)
        return true; // there, or a fault that making it will report
    if (::stat(ParentFolderBytes(folder).constData(), &info) == 0)
        return true;
    err << "quillet: " << LoadResString(Ids::kCliCannotMakeFolder).arg(folder, LoadResString(Ids::kCliNoParentFolder))
        << Qt::endl;
    return false;
}

// Makes the output folder, only the last one of its path, when it is not there yet.
bool MakeOutputFolder(const QString& folder, QTextStream& err)
{
    if (::mkdir(PathToBytes(folder).constData(), 0777) == 0 || errno == EEXIST) {
        struct stat info{};
        if (::stat(PathToBytes(folder).constData(), &info) == 0 && S_ISDIR(info.st_mode))
            return true;
        errno = ENOTDIR;
    }
    const int error = errno;
    err << "quillet: "
        << LoadResString(Ids::kCliCannotMakeFolder)
               .arg(folder, error == ENOENT ? LoadResString(Ids::kCliNoParentFolder) : FileErrorText(error))
        << Qt::endl;
    return false;
}

// The printed pages of the labels as one PDF document, a page per label, each as long
// as its label. The pages are drawn into a private spool file and reach the target only
// when the last is done, at their exact sizes and whole or not at all.
class LabelPdfDocument
{
public:
    explicit LabelPdfDocument(const QString& title)
    {
        if (!spoolDir_->isValid())
            return;
        spool_.setFileName(spoolDir_->filePath(QStringLiteral("label.pdf")));
        if (!spool_.open(QIODevice::WriteOnly))
            return;
        writer_ = std::make_unique<QPdfWriter>(&spool_);
        writer_->setResolution(kPdfPixelsPerInch);
        writer_->setTitle(title);
        writer_->setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
        SetPaperWidth(*writer_, kTapeWidthTenthsOfMm);
        SetLandscape(*writer_);
    }

    // What to say when the spool folder's disk is full, or empty when it is not.
    QString FullDisk() const { return spoolDir_->isValid() ? SpoolRoomProblem(spoolDir_->path()) : QString(); }

    // Why no document can be made, or empty when one can.
    QString Error() const
    {
        if (!spoolDir_->isValid())
            return LoadResString(Ids::kCliNoTemporaryFolder).arg(spoolDir_->errorString());
        if (!writer_)
            return LoadResString(Ids::kCliNoSpoolFile).arg(spool_.errorString());
        return {};
    }

    // Measures `label` on the document, sets the page's length to it and draws it on a
    // page of its own; `job` keeps what was measured.
    bool AddLabel(const LabelDrawing& label, const AppSettings& settings, LabelPrintJob& job)
    {
        if (!writer_ || !SizePageToLabel(*writer_, label.texts, label.photo, settings, job))
            return false;
        return DrawLabelPage(painter_, *writer_, label, settings, job, pagePoints_);
    }

    // Ends the document and puts it in place of `target`.
    FileWriteResult Finish(const QString& target)
    {
        if (!painter_.isActive() || !painter_.end())
            return {EIO, "the pages could not be drawn"};
        writer_.reset();
        if (!spool_.flush() || spool_.error() != QFileDevice::NoError)
            return {EIO, "the spool file could not be written"};
        spool_.close();
        return CopyWithExactPageSizes(spool_.fileName(), target, pagePoints_);
    }

private:
    std::unique_ptr<QTemporaryDir> spoolDir_ = MakeSpoolFolder();
    QFile spool_;
    std::unique_ptr<QPdfWriter> writer_;
    QPainter painter_;
    std::vector<QSizeF> pagePoints_;
};

// The preview of each label as the window shows it, at the export resolution, laid out
// against the default printer opened once for the whole run.
class PreviewRenderer
{
public:
    explicit PreviewRenderer(const AppSettings& settings) : settings_(settings), measuring_(PreviewImage(1, 1))
    {
        client_ = PreviewClientSize(measuring_);
        SetUpPreviewScales(scaling_, settings_, client_.height(), kPreviewScrollBarPixels, false,
                           kCommandLinePixelsPerInch);
    }

    LabelLayoutState Layout(const LabelDrawing& drawing)
    {
        LabelLayoutState layout;
        // Measured on the stand-in printer: an export neither waits for the print scheduler
        // nor draws a label that depends on the machine's printers.
        RecalcLabelLayout(layout, drawing.texts, drawing.photo, settings_, scaling_, measuring_, nullptr);
        return layout;
    }

    QImage Render(const LabelDrawing& drawing, const LabelLayoutState& layout, JsonObjectText& report)
    {
        const std::int32_t labelLength = LabelLength(layout.photoWidth,
                                                     ScaledLength(scaling_.previewScale, LabelGeometry::kGap),
                                                     layout.screenMetrics);
        const QRect clientRect(QPoint(0, 0), client_);
        QImage image = PreviewImage(PreviewPaintWidth(measuring_, clientRect, labelLength), client_.height());
        {
            QPainter painter(&image);
            DrawLabel(painter, image, drawing,
                      PreviewPlacement(image, drawing, settings_, scaling_, layout, clientRect, QPoint(0, 0)));
        }
        report.Add(QStringLiteral("width"), static_cast<std::int64_t>(image.width()))
            .Add(QStringLiteral("height"), static_cast<std::int64_t>(image.height()))
            .Add(QStringLiteral("clientWidth"), static_cast<std::int64_t>(client_.width()))
            .Add(QStringLiteral("fitScale"), QString::number(static_cast<double>(scaling_.fitScale), 'g', 9))
            .Add(QStringLiteral("previewScale"), QString::number(static_cast<double>(scaling_.previewScale), 'g', 9))
            .Add(QStringLiteral("labelLength"), static_cast<std::int64_t>(labelLength))
            .Add(QStringLiteral("rulerScale"), QString::number(static_cast<double>(layout.rulerScale), 'g', 9));
        return image;
    }

private:
    const AppSettings& settings_;
    PreviewScaling scaling_;
    QImage measuring_;
    QSize client_;
};

// What every report line starts with: where the label went and what it was made of.
JsonObjectText LabelReport(const QString& output, const SeriesLabel& label)
{
    JsonObjectText report;
    report.Add(QStringLiteral("output"), PathForDisplay(output))
        .Add(QStringLiteral("photo"), PathForDisplay(label.PhotoPath()))
        .Add(QStringLiteral("thumbnailWidth"), static_cast<std::int64_t>(label.Thumbnail().thumbnailWidth))
        .Add(QStringLiteral("thumbnailHeight"), static_cast<std::int64_t>(label.Thumbnail().thumbnailHeight))
        .Add(QStringLiteral("orientation"),
             static_cast<std::int64_t>(label.Photo().orientationKnown == 1 ? label.Photo().orientation : 0));
    return report;
}

// "photo.jpg" becomes "photo.png" in `folder`; a name already taken in this run gets "-2",
// "-3", … so that two photos of the same name both keep their label.
QString PreviewFileName(const QDir& folder, const QString& photoPath, QSet<QString>& taken)
{
    const QString name = FileNameOf(photoPath);
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString stem = dot > 0 ? name.left(dot) : name;
    QString candidate = stem + QStringLiteral(".png");
    for (int n = 2; taken.contains(candidate); ++n)
        candidate = stem + QStringLiteral("-%1.png").arg(n);
    taken.insert(candidate);
    return folder.filePath(candidate);
}

enum class ExportKind { Png, PngFolder, Pdf };

} // namespace

int RunExportCommand(const QStringList& arguments, QTextStream& out, QTextStream& err, bool progress)
{
    CommandLineOptions options;
    if (!ParseCommandLineOptions(arguments, SeriesJobOptions(), 1, options, err, std::numeric_limits<int>::max()))
        return kExitUsage;

    const QString output = options.positional.front();
    ExportKind kind = ExportKind::Png;
    const QString suffix = QFileInfo(output).suffix().toLower();
    if (output.endsWith(u'/') || QFileInfo(output).isDir()) {
        kind = ExportKind::PngFolder;
    } else if (suffix == u"png") {
        kind = ExportKind::Png;
    } else if (suffix == u"pdf") {
        kind = ExportKind::Pdf;
    } else {
        err << "quillet: " << LoadResString(Ids::kCliOutputKind) << Qt::endl;
        PrintUsage(err);
        return kExitUsage;
    }

    SeriesJob job;
    if (const int status = PrepareSeriesJob(options, options.positional.mid(1), job, err); status != kExitOk)
        return status;
    if (kind == ExportKind::PngFolder && !CheckOutputFolder(output, err))
        return kExitUnusable;
    if (kind == ExportKind::Png && job.source.items.size() != 1) {
        err << "quillet: " << LoadResString(Ids::kCliSeveralLabels) << Qt::endl;
        PrintUsage(err);
        return kExitUsage;
    }
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr) {
        err << "quillet: " << LoadResString(Ids::kCliNeedsGui).arg(u"--export") << Qt::endl;
        return kExitUnusable;
    }

    SeriesRunResult result;
    if (kind == ExportKind::Pdf) {
        LabelPdfDocument document(SeriesPrintJobName(job.source));
        if (const QString error = document.Error(); !error.isEmpty()) {
            err << "quillet: " << LoadResString(Ids::kCliCannotWrite).arg(output, error) << Qt::endl;
            return kExitUnusable;
        }
        std::int64_t pages = 0;
        result = RunSeriesJob(
            job, kCommandLinePixelsPerInch,
            [&](std::size_t, const SeriesLabel& label) {
                LabelPrintJob page;
                if (!document.AddLabel(LabelDrawing::Of(label), job.settings, page)) {
                    if (page.tooLong)
                        return LabelDrawn::TooLong;
                    // A full disk under the spool is no fault of the label's.
                    if (const QString full = document.FullDisk(); !full.isEmpty())
                        err << "quillet: " << LoadResString(Ids::kCliCannotWrite).arg(output, full) << Qt::endl;
                    else
                        err << "quillet: " << label.PhotoPath() << ": " << LoadResString(Ids::kCliLabelNotDrawn)
                            << Qt::endl;
                    return LabelDrawn::Failed;
                }
                JsonObjectText report = LabelReport(output, label);
                report.Add(QStringLiteral("page"), ++pages)
                    .Add(QStringLiteral("labelLength"), static_cast<std::int64_t>(page.labelLength));
                out << report.Text() << Qt::endl;
                return LabelDrawn::Drawn;
            },
            progress, err);
        // Nothing is written when no photo could be used.
        if (result.drawn > 0 && !result.drawFailed) {
            const FileWriteResult written = document.Finish(output);
            if (!written.Ok()) {
                const QString full = document.FullDisk();
                err << "quillet: "
                    << LoadResString(Ids::kCliCannotWrite).arg(output, full.isEmpty() ? FileWriteReasonText(written) : full)
                    << Qt::endl;
                return kExitUnusable;
            }
        }
    } else {
        PreviewRenderer renderer(job.settings);
        const QDir folder(output);
        QSet<QString> taken;
        result = RunSeriesJob(
            job, kCommandLinePixelsPerInch,
            [&](std::size_t, const SeriesLabel& label) {
                const QString target = kind == ExportKind::Png ? output
                                                               : PreviewFileName(folder, label.PhotoPath(), taken);
                const LabelDrawing drawing = LabelDrawing::Of(label);
                const LabelLayoutState layout = renderer.Layout(drawing);
                if (IsLabelTooLong(layout.printedLength))
                    return LabelDrawn::TooLong;
                JsonObjectText report = LabelReport(target, label);
                const QImage image = renderer.Render(drawing, layout, report);
                // The folder is made with its first label, so a run without one leaves no trace.
                if (kind == ExportKind::PngFolder && !MakeOutputFolder(output, err))
                    return LabelDrawn::Failed;
                QByteArray png;
                QBuffer buffer(&png);
                if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) {
                    err << "quillet: "
                        << LoadResString(Ids::kCliCannotWrite).arg(target, LoadResString(Ids::kCliImageNotEncoded))
                        << Qt::endl;
                    return LabelDrawn::Failed;
                }
                if (!WriteExportFile(target, png, err))
                    return LabelDrawn::Failed;
                out << report.Text() << Qt::endl;
                return LabelDrawn::Drawn;
            },
            progress, err);
    }
    return SeriesExitStatus(job, result);
}
