#include "ui/SubScrollView.h"

#include "draw/DeviceCanvas.h"
#include "draw/LabelDrawing.h"
#include "draw/LabelPreview.h"
#include "label/LabelGeometry.h"
#include "print/PrintScheduler.h"
#include "print/PrinterPage.h"
#include "res/StringTable.h"
#include "ui/Commands.h"

#include "draw/DarkPalette.h"

#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// The commands the preview passes on when it has the focus.
constexpr int kForwardedCommands[] = {kCmdOpen,    kCmdPrint,       kCmdExit, kCmdZoomIn,
                                      kCmdZoomOut, kCmdPreferences, kCmdHelp};

// How often a layout made before the print scheduler answered looks for the answer.
constexpr int kSchedulerWatchMs = 200;

} // namespace

CSubScrollView::CSubScrollView(AppSettings& settings, QWidget* parent)
    : QAbstractScrollArea(parent), settings_(settings)
{
    // The label only ever grows sideways.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::NoFrame);
    // Every paint covers the whole viewport, so the system need not clear it first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    // In the form's Tab order, after the print button: the arrow keys scroll the label.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(LoadResString(Ids::kPreviewName));
}

CSubScrollView::~CSubScrollView() = default;

void CSubScrollView::OnInitialUpdate()
{
    if (initialUpdateDone_)
        return;
    initialUpdateDone_ = true;
    // The viewport takes its size only once the view is laid out on screen, which may be
    // after this runs; the view's own rectangle is already the one it will have.
    const bool barShowing = horizontalScrollBar()->isVisible();
    const int barHeight = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int clientHeight = contentsRect().height() - (barShowing ? barHeight : 0);
    const PreviewScales scales = SetUpPreviewScales(scaling, settings_, clientHeight, barHeight, barShowing,
                                                    viewport()->logicalDpiY());
    usableHeight = scales.usableHeight;
    UpdateScrollRange();
}

void CSubScrollView::RecalcLabelLayout()
{
    ::RecalcLabelLayout(layout, texts, Photo(), settings_, scaling, *viewport());
    DescribeLabel();
    // The window does not wait for the scheduler: it looks again now and then, and lays the
    // label out on the default printer once the answer is in.
    if (PrintSchedulerAnswer() != SchedulerAnswer::Asking || (schedulerWatch_ && schedulerWatch_->isActive()))
        return;
    if (!schedulerWatch_) {
        schedulerWatch_ = new QTimer(this);
        schedulerWatch_->setInterval(kSchedulerWatchMs);
        connect(schedulerWatch_, &QTimer::timeout, this, [this] {
            const SchedulerAnswer answer = PrintSchedulerAnswer();
            if (answer == SchedulerAnswer::Asking)
                return;
            schedulerWatch_->stop();
            if (answer == SchedulerAnswer::Answers) {
                RecalcLabelLayout();
                viewport()->update();
            }
        });
    }
    schedulerWatch_->start();
}

void CSubScrollView::RecalcLabelLayout(QPaintDevice* printer)
{
    ::RecalcLabelLayout(layout, texts, Photo(), settings_, scaling, *viewport(), printer);
    DescribeLabel();
}

QString CSubScrollView::LabelDescription() const
{
    // The label's texts in reading order, as a screen reader should say them: the two
    // captioned texts, then the shooting information, line by line.
    QStringList lines;
    if (!texts.labelTitle.isEmpty())
        lines << LoadResString(Ids::kCaptionTitle) + QStringLiteral(": ") + texts.labelTitle;
    if (!texts.labelAuthor.isEmpty())
        lines << LoadResString(Ids::kCaptionAuthor) + QStringLiteral(": ") + texts.labelAuthor;
    for (const QString& line : texts.infoLines)
        if (!line.isEmpty())
            lines << line;
    return lines.join(u'\n');
}

void CSubScrollView::DescribeLabel()
{
    const QString description = LabelDescription();
    if (accessibleDescription() != description)
        setAccessibleDescription(description);
}

void CSubScrollView::ScrollToOriginAndRepaint()
{
    horizontalScrollBar()->setValue(0);
    viewport()->repaint();
}

PhotoShape CSubScrollView::Photo() const
{
    PhotoShape photo{thumbnail.thumbnailWidth, thumbnail.thumbnailHeight, 0, 0};
    if (formView_ != nullptr) {
        const ShootingInfo& fields = formView_->LabelFields();
        photo.orientationKnown = fields.orientationKnown;
        photo.orientation = fields.orientation;
    }
    return photo;
}

bool CSubScrollView::OnCommand(int command)
{
    if (formView_ == nullptr || std::find(std::begin(kForwardedCommands), std::end(kForwardedCommands), command) ==
                                    std::end(kForwardedCommands))
        return false;
    return formView_->OnCommand(command);
}

bool CSubScrollView::IsZoomInEnabled(float zoomFactor)
{
    return zoomFactor != kZoomSteps.back();
}

bool CSubScrollView::IsZoomOutEnabled(float zoomFactor)
{
    return std::find(kZoomSteps.begin() + 1, kZoomSteps.end(), zoomFactor) != kZoomSteps.end();
}

void CSubScrollView::paintEvent(QPaintEvent* /*event*/)
{
    QWidget* area = viewport();
    QPainter painter(area);
    const LabelDrawing drawing{texts, &thumbnail, Photo()};
    const std::int32_t painted = DrawLabel(painter, *area, drawing,
                                           PreviewPlacement(*area, drawing, settings_, scaling, layout, area->rect(),
                                                            QPoint(horizontalScrollBar()->value(), 0)))
                                     .extent;
    if (settings_.unitMm == 1 || settings_.unitInch == 1)
        scrollWidth = painted;
    // Focused from the keyboard, the view says so with a dotted frame round its edge.
    if (hasFocus()) {
        painter.setPen(QPen(DarkPalette::kText, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(area->rect().adjusted(0, 0, -1, -1));
    }
    painter.end();
    UpdateScrollRange();
}

void CSubScrollView::keyPressEvent(QKeyEvent* event)
{
    // The label scrolls only sideways, so every way of moving goes along it: arrows by a
    // line, Page Up and Page Down by a page, Home and End to its ends.
    QScrollBar* bar = horizontalScrollBar();
    switch (event->key()) {
    case Qt::Key_Left:
    case Qt::Key_Up: bar->triggerAction(QAbstractSlider::SliderSingleStepSub); break;
    case Qt::Key_Right:
    case Qt::Key_Down: bar->triggerAction(QAbstractSlider::SliderSingleStepAdd); break;
    case Qt::Key_PageUp: bar->triggerAction(QAbstractSlider::SliderPageStepSub); break;
    case Qt::Key_PageDown: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); break;
    case Qt::Key_Home: bar->triggerAction(QAbstractSlider::SliderToMinimum); break;
    case Qt::Key_End: bar->triggerAction(QAbstractSlider::SliderToMaximum); break;
    default: QAbstractScrollArea::keyPressEvent(event); return;
    }
    event->accept();
}

void CSubScrollView::focusInEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusInEvent(event);
    viewport()->update();
}

void CSubScrollView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void CSubScrollView::showEvent(QShowEvent* event)
{
    QAbstractScrollArea::showEvent(event);
    OnInitialUpdate();
}

void CSubScrollView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollRange();
}

void CSubScrollView::scrollContentsBy(int /*dx*/, int /*dy*/)
{
    // The whole view is painted from the scroll position; nothing is moved.
    viewport()->update();
}

void CSubScrollView::UpdateScrollRange()
{
    QWidget* area = viewport();
    const DeviceMapping mapping = DeviceMapping::For(*area, MapMode::HiMetric);
    const int contentPixels = static_cast<int>(std::lround(mapping.LengthToDeviceX(scrollWidth)));
    const int page = area->width();
    QScrollBar* bar = horizontalScrollBar();
    const int maximum = std::max(0, contentPixels - page);
    // Steps as a scroll view takes them by default: a tenth of the whole for a page, a
    // tenth of that for a line.
    const int pageStep = std::max(1, contentPixels / 10);
    if (bar->maximum() != maximum || bar->pageStep() != pageStep) {
        bar->setRange(0, maximum);
        bar->setPageStep(pageStep);
        bar->setSingleStep(std::max(1, pageStep / 10));
    }
}
