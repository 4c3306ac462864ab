#include "ui/ColorControls.h"

#include "draw/DarkPalette.h"
#include "platform/ScreenDpi.h"
#include "platform/WinResult.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>

#include <algorithm>

namespace {

// The frame a drop-down list adds around its selection field, in pixels (both sides).
constexpr int kComboFrame = 6;

void DrawFocusFrame(QPainter& painter, const QRect& rect, const QColor& color)
{
    painter.save();
    QPen pen(color, 1, Qt::DotLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0, 0, -1, -1));
    painter.restore();
}

// The two font-type symbols as masks, drawn once on a white 16 × 16 ground (white is left
// out when they are copied into an item, the rest takes the item's text colour).
const QImage& FontTypeSymbol(bool deviceFont)
{
    static const QImage symbols[2] = {
        [] {
            // An outline face: the letter T.
            QImage image(16, 16, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.fillRect(3, 2, 10, 2, Qt::black);
            painter.fillRect(7, 2, 2, 12, Qt::black);
            return image;
        }(),
        [] {
            // A face of the printer: a small printer outline.
            QImage image(16, 16, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.fillRect(4, 2, 8, 4, Qt::black);
            painter.fillRect(1, 6, 14, 6, Qt::black);
            painter.fillRect(4, 12, 8, 2, Qt::black);
            return image;
        }(),
    };
    return symbols[deviceFont ? 1 : 0];
}

// Copies a symbol stretched to size × size in `colour`, leaving its white pixels out.
void DrawTransparentSymbol(QPainter& painter, const QImage& symbol, const QPoint& at, int size, const QColor& colour)
{
    if (size <= 0)
        return;
    QImage scaled =
        symbol.scaled(size, size, Qt::IgnoreAspectRatio, Qt::FastTransformation).convertToFormat(QImage::Format_ARGB32);
    const QRgb ink = colour.rgb() | 0xFF000000u;
    for (int y = 0; y < scaled.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(scaled.scanLine(y));
        for (int x = 0; x < scaled.width(); ++x)
            line[x] = (line[x] & 0x00FFFFFFu) == 0x00FFFFFFu ? 0 : ink;
    }
    painter.drawImage(at, scaled);
}

} // namespace

ColorButtonColors FieldCheckBoxColors()
{
    return {QColor(50, 50, 50), QColor(255, 255, 255), QColor(0, 0, 120), DarkPalette::kPanel, DarkPalette::kText};
}

ColorButtonColors UnitRadioColors()
{
    return {QColor(50, 50, 50), QColor(255, 255, 255), QColor(0, 0, 120), DarkPalette::kBackground, DarkPalette::kText};
}

// --- check box and radio button -------------------------------------------------------

namespace {

// What a screen reader learns of a check box or a radio button that draws itself: its
// role and the state the button keeps in its own flag, and a press that clicks it.
class ColorButtonAccessible : public QAccessibleWidget
{
public:
    ColorButtonAccessible(CColorButtonBase* button, QAccessible::Role role)
        : QAccessibleWidget(button, role), button_(button)
    {
        addControllingSignal(QStringLiteral("clicked(bool)"));
    }

    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.checkable = true;
        state.checked = button_->checkedFlag == 1;
        state.pressed = button_->isDown();
        return state;
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name) {
            const QString name = QAccessibleWidget::text(kind);
            return name.isEmpty() ? button_->text() : name;
        }
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override
    {
        return QStringList{role() == QAccessible::CheckBox ? toggleAction() : pressAction()}
               << QAccessibleWidget::actionNames();
    }

    void doAction(const QString& name) override
    {
        if (name == toggleAction() || name == pressAction())
            button_->click();
        else
            QAccessibleWidget::doAction(name);
    }

private:
    CColorButtonBase* button_;
};

QAccessibleInterface* ColorButtonAccessibleFactory(const QString& className, QObject* object)
{
    if (className == QLatin1String("CColorCheckBox"))
        return new ColorButtonAccessible(static_cast<CColorButtonBase*>(object), QAccessible::CheckBox);
    if (className == QLatin1String("CColorRadio"))
        return new ColorButtonAccessible(static_cast<CColorButtonBase*>(object), QAccessible::RadioButton);
    return nullptr;
}

} // namespace

void CColorButtonBase::NotifyCheckedChanged()
{
    update();
    QAccessible::State changed;
    changed.checked = true;
    QAccessibleStateChangeEvent event(this, changed);
    QAccessible::updateAccessibility(&event);
}

CColorButtonBase::CColorButtonBase(const ColorButtonColors& colors, const QString& caption, QWidget* parent)
    : QAbstractButton(parent), boxBorderColor(colors.boxBorderColor), boxFillColor(colors.boxFillColor),
      markColor(colors.markColor), backColor(colors.backColor), textColor(colors.textColor)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(ColorButtonAccessibleFactory);
        return true;
    }();
    static_cast<void>(factoryInstalled);
    setText(caption);
    setFocusPolicy(Qt::StrongFocus);
    // Connected first, so the owner's handlers see the state after the click.
    connect(this, &QAbstractButton::clicked, this, [this] {
        checkedFlag = checkedFlag == 1 ? 0 : 1;
        NotifyCheckedChanged();
    });
}

QSize CColorButtonBase::sizeHint() const
{
    const QFontMetrics metrics(font());
    const int height = metrics.height() + 1;
    return QSize(height + 2 + metrics.horizontalAdvance(text()), height);
}

bool CColorButtonBase::MarkShown() const
{
    const bool checked = checkedFlag == 1;
    return isDown() ? !checked : checked;
}

void CColorButtonBase::DrawCaption(QPainter& painter, int captionLeft) const
{
    const QFontMetrics metrics(font(), this);
    painter.setFont(font());
    // A disabled button's caption is dimmed as the stock controls dim theirs.
    const QColor caption =
        isEnabled() ? textColor : palette().color(QPalette::Disabled, QPalette::WindowText);
    painter.setPen(caption);
    painter.drawText(QPoint(captionLeft, metrics.ascent()), text());
    if (hasFocus()) {
        const int width = metrics.horizontalAdvance(text());
        DrawFocusFrame(painter, QRect(QPoint(captionLeft - 1, 0), QPoint(captionLeft + 1 + width, metrics.height())),
                       caption);
    }
}

CColorCheckBox::CColorCheckBox(const ColorButtonColors& colors, const QString& caption, QWidget* parent)
    : CColorButtonBase(colors, caption, parent)
{
}

void CColorCheckBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int h = height();
    painter.fillRect(rect(), backColor);
    // The square covers (0, 0) to (h − 1, h − 1): a one-pixel outline and its inside.
    painter.fillRect(QRect(0, 0, h, h), boxBorderColor);
    painter.fillRect(QRect(1, 1, h - 2, h - 2), boxFillColor);
    if (MarkShown()) {
        painter.setPen(QPen(markColor, 2, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
        const QPoint mark[] = {QPoint(3, 4), QPoint(4, h - 6), QPoint(h - 5, 3)};
        painter.drawPolyline(mark, 3);
    }
    DrawCaption(painter, h);
}

CColorRadio::CColorRadio(const ColorButtonColors& colors, const QString& caption, QWidget* parent)
    : CColorButtonBase(colors, caption, parent)
{
}

void CColorRadio::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int d = height() - 1;
    painter.fillRect(rect(), backColor);
    // Circles inside the half-open boxes (0, 0)–(d, d) and (3, 3)–(d − 3, d − 3); the
    // circle's inside is the fill colour, as on a fresh device context.
    painter.setPen(QPen(boxBorderColor, 1));
    painter.setBrush(boxFillColor);
    painter.drawEllipse(QRect(0, 0, d - 1, d - 1));
    if (MarkShown() && d > 6) {
        painter.setPen(QPen(markColor, 1));
        painter.setBrush(markColor);
        painter.drawEllipse(QRect(3, 3, d - 7, d - 7));
    }
    DrawCaption(painter, d + 1);
}

// --- edit field ------------------------------------------------------------------------

CColorEdit::CColorEdit(const QColor& back, const QColor& text, QWidget* parent)
    : QLineEdit(parent), backColor(back), textColor(text)
{
    setFrame(false);
    setTextMargins(2, 2, 2, 2);
    QPalette colors = palette();
    colors.setColor(QPalette::Base, backColor);
    colors.setColor(QPalette::Window, backColor);
    colors.setColor(QPalette::Text, textColor);
    setPalette(colors);
    setAutoFillBackground(true);
}

void CColorEdit::paintEvent(QPaintEvent* event)
{
    {
        QPainter painter(this);
        painter.fillRect(rect(), backColor);
    }
    QLineEdit::paintEvent(event);
    // Two one-pixel white frames, the second one pixel further in; with the focus the
    // inner one takes the selection colour, so the field being typed into shows.
    QPainter painter(this);
    const QRect outer = rect();
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(QColor(255, 255, 255), 1));
    painter.drawRect(outer.adjusted(0, 0, -1, -1));
    if (hasFocus())
        painter.setPen(QPen(QApplication::palette().color(QPalette::Active, QPalette::Highlight), 1));
    painter.drawRect(outer.adjusted(1, 1, -2, -2));
}

// --- combo box with a coloured list ------------------------------------------------------

namespace {

class ColorComboDelegate : public QStyledItemDelegate
{
public:
    explicit ColorComboDelegate(CColorComboBox* box) : QStyledItemDelegate(box), box_(box) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        box_->DrawListItem(*painter, option.rect, index.row(), (option.state & QStyle::State_Selected) != 0);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), QFontMetrics(box_->font()).height() + 4);
    }

private:
    CColorComboBox* box_;
};

} // namespace

CColorComboBox::CColorComboBox(const QColor& back, const QColor& text, QWidget* parent)
    : QComboBox(parent), backColor(back), textColor(text)
{
    QPalette colors = palette();
    for (const auto role : {QPalette::Base, QPalette::Window, QPalette::Button}) {
        colors.setColor(role, backColor);
    }
    for (const auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText}) {
        colors.setColor(role, textColor);
    }
    setPalette(colors);
    setEditable(true);
    editPart = new CColorEdit(backColor, textColor, this);
    setLineEdit(editPart);
    setItemDelegate(new ColorComboDelegate(this));
    view()->setPalette(colors);
}

CColorComboBox::ItemColors CColorComboBox::ColorsOfItem(bool selected) const
{
    if (selected)
        return {QColor(255, 255, 255), QApplication::palette().color(QPalette::Active, QPalette::Highlight)};
    return {textColor, backColor};
}

void CColorComboBox::DrawListItem(QPainter& painter, const QRect& rect, int item, bool selected) const
{
    const ItemColors colors = ColorsOfItem(selected);
    painter.save();
    painter.fillRect(rect, colors.back);
    if (item != -1) {
        const QFontMetrics metrics(font());
        painter.setFont(font());
        painter.setPen(colors.text);
        painter.drawText(QPoint(rect.left() + 3, rect.top() + 2 + metrics.ascent()), itemText(item));
    }
    painter.restore();
}

// --- font-name box ----------------------------------------------------------------------

bool CFontComboBox::drawUsingFont = false;

namespace {

class FontItemDelegate : public QStyledItemDelegate
{
public:
    explicit FontItemDelegate(CFontComboBox* box) : QStyledItemDelegate(box), box_(box) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        box_->DrawItem(*painter, option.rect, index.row(), (option.state & QStyle::State_Selected) != 0,
                       (option.state & QStyle::State_HasFocus) != 0);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), box_->ItemHeight());
    }

private:
    CFontComboBox* box_;
};

} // namespace

CFontComboBox::CFontComboBox(QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    setItemDelegate(new FontItemDelegate(this));
    SetItemPointSize(itemPointSize);
}

int CFontComboBox::ScreenPixelsPerInchY() const
{
    const int dpi = logicalDpiY();
    return dpi > 0 ? dpi : kFallbackDpi;
}

void CFontComboBox::Setup()
{
    clear();
    QStringList faces = QFontDatabase::families();
    faces.sort(Qt::CaseInsensitive);
    for (const QString& face : faces) {
        // Only outline faces that can draw the label's Japanese texts: they scale to every
        // label size on screen and paper.
        if (QFontDatabase::isPrivateFamily(face) || !QFontDatabase::isScalable(face) ||
            !QFontDatabase::writingSystems(face).contains(QFontDatabase::Japanese))
            continue;
        const bool symbol = QFontDatabase::writingSystems(face).contains(QFontDatabase::Symbol);
        AddFace(face, kTrueTypeFont, symbol);
    }
    // A fresh list has no choice made: the owner selects the face it wants.
    setCurrentIndex(-1);
}

void CFontComboBox::AddFace(const QString& faceName, std::int32_t fontType, bool symbolCharset)
{
    addItem(faceName);
    const int item = count() - 1;
    setItemData(item, faceName, kFaceNameRole);
    setItemData(item, fontType, kFontTypeRole);
    setItemData(item, symbolCharset, kSymbolCharsetRole);
}

bool CFontComboBox::SelectFont(const QString& faceName)
{
    const int item = findData(faceName, kFaceNameRole, Qt::MatchExactly);
    if (item < 0)
        return false;
    setCurrentIndex(item);
    return true;
}

QString CFontComboBox::GetSelFont() const
{
    const int item = currentIndex();
    return item < 0 ? QString() : itemData(item, kFaceNameRole).toString();
}

void CFontComboBox::ApplyItemHeight(std::int32_t height)
{
    itemHeight_ = std::max<std::int32_t>(height, 1);
    setFixedHeight(itemHeight_ + kComboFrame);
    // The list asks the delegate again for every item's height.
    if (auto* list = view())
        list->doItemsLayout();
    updateGeometry();
    update();
}

void CFontComboBox::SetItemPointSize(std::int32_t pointSize)
{
    ApplyItemHeight(MulDiv(pointSize, ScreenPixelsPerInchY(), 72) + 4);
    itemPointSize = pointSize;
}

void CFontComboBox::FitItemHeight(std::int32_t pixelHeight)
{
    std::int32_t height = pixelHeight - kComboFrame;
    if (height <= 1)
        height = 1;
    itemPointSize = std::max<std::int32_t>(MulDiv(height - 4, 72, ScreenPixelsPerInchY()), 1);
    ApplyItemHeight(height);
}

void CFontComboBox::DrawItem(QPainter& painter, QRect rect, int item, bool selected, bool focused) const
{
    const int dpi = ScreenPixelsPerInchY();
    const int symbolSize = rect.height() - MulDiv(1, dpi, 72);
    painter.save();
    const QPalette& colors = palette();
    const QColor back = selected ? colors.color(QPalette::Active, QPalette::Highlight) : colors.color(QPalette::Base);
    const QColor text = selected ? colors.color(QPalette::Active, QPalette::HighlightedText)
                                 : colors.color(QPalette::Text);
    painter.fillRect(rect, back);
    if (focused)
        DrawFocusFrame(painter, rect, text);

    if (item >= 0 && item < count()) {
        const std::int32_t fontType = itemData(item, kFontTypeRole).toInt();
        if ((fontType & (kTrueTypeFont | kDeviceFont)) != 0) {
            const QImage& symbol = FontTypeSymbol((fontType & kDeviceFont) != 0);
            DrawTransparentSymbol(painter, symbol, QPoint(rect.left(), rect.top() + (rect.height() - symbolSize) / 2),
                                  symbolSize, text);
        }
        rect.setLeft(rect.left() + std::max(symbolSize, 0) + 6);
        painter.setFont(NameFont(item));
        painter.setPen(text);
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, itemText(item));
    }
    painter.restore();
}

QFont CFontComboBox::NameFont(int item) const
{
    QFont nameFont = font();
    if (drawUsingFont && item >= 0 && item < count() && !itemData(item, kSymbolCharsetRole).toBool()) {
        nameFont.setFamilies({itemData(item, kFaceNameRole).toString()});
        nameFont.setPixelSize(std::max(MulDiv(itemPointSize, ScreenPixelsPerInchY(), 72), 1));
    }
    return nameFont;
}

void CFontComboBox::showPopup()
{
    // The list is as wide as its longest name needs (symbol, gap, name and a margin), so
    // faces that differ only at the end of their names can be told apart; never narrower
    // than the box.
    int widest = width();
    const int symbolSpace = std::max(itemHeight_ - MulDiv(1, ScreenPixelsPerInchY(), 72), 0) + 6;
    for (int item = 0; item < count(); ++item)
        widest = std::max(widest, symbolSpace + QFontMetrics(NameFont(item)).horizontalAdvance(itemText(item)) + 8);
    QAbstractItemView* list = view();
    list->setMinimumWidth(widest + list->verticalScrollBar()->sizeHint().width());
    QComboBox::showPopup();
}

QSize CFontComboBox::sizeHint() const
{
    return QSize(QComboBox::sizeHint().width(), itemHeight_ + kComboFrame);
}

QSize CFontComboBox::minimumSizeHint() const
{
    return QSize(QComboBox::minimumSizeHint().width(), itemHeight_ + kComboFrame);
}

void CFontComboBox::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.currentText.clear();
    option.currentIcon = QIcon();
    style()->drawComplexControl(QStyle::CC_ComboBox, &option, &painter, this);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    DrawItem(painter, field, currentIndex(), hasFocus(), false);
}
