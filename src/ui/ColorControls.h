#pragma once
// The small controls of the dark interface. The stock widgets follow the desktop's light
// palette, so these draw themselves with colours their owners give them once, at
// construction.

#include <QAbstractButton>
#include <QColor>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>

#include <cstdint>

class QPainter;

// The colours of a check box or a radio button.
struct ColorButtonColors
{
    QColor boxBorderColor; // outline of the square or the circle
    QColor boxFillColor;   // inside of the square (the circle is filled with the background)
    QColor markColor;      // the check mark or the dot
    QColor backColor;      // the whole control's background
    QColor textColor;      // the caption
};

// What the preferences dialog gives its field check boxes and its unit radios.
ColorButtonColors FieldCheckBoxColors();
ColorButtonColors UnitRadioColors();

// Shared by the check box and the radio button: a button that keeps its own 1/0 state in
// `checkedFlag`, which its owner reads and writes (the stock checkable state and its
// isChecked() stay unused). While the mouse (or the space bar) holds
// the button down the mark is drawn inverted; a completed click inverts `checkedFlag`
// itself, once, before the owner's clicked handlers run. The state is never changed by
// painting, so repaints during a press cannot flip it again.
class CColorButtonBase : public QAbstractButton
{
    Q_OBJECT
public:
    std::int32_t checkedFlag = 0;

    QColor boxBorderColor;
    QColor boxFillColor;
    QColor markColor;
    QColor backColor;
    QColor textColor;

    QSize sizeHint() const override;
    // Repaints the button and tells screen readers that its state changed; for the owner
    // after it wrote `checkedFlag`.
    void NotifyCheckedChanged();

protected:
    CColorButtonBase(const ColorButtonColors& colors, const QString& caption, QWidget* parent);

    // Whether the mark shows now: the state, inverted while the button is held down.
    bool MarkShown() const;
    // The caption at x = `captionLeft` in textColor, and the focus rectangle around it
    // (starting one pixel left of the caption) when the button has the focus.
    void DrawCaption(QPainter& painter, int captionLeft) const;
};

// A check box with a square box and a drawn check mark.
class CColorCheckBox : public CColorButtonBase
{
    Q_OBJECT
public:
    explicit CColorCheckBox(const ColorButtonColors& colors, const QString& caption = {}, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A radio button with a circle and a drawn dot. Its owner keeps a group exclusive.
class CColorRadio : public CColorButtonBase
{
    Q_OBJECT
public:
    explicit CColorRadio(const ColorButtonColors& colors, const QString& caption = {}, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// An edit field with coloured text and background and a two-pixel white frame in place
// of the standard border.
class CColorEdit : public QLineEdit
{
    Q_OBJECT
public:
    CColorEdit(const QColor& backColor, const QColor& textColor, QWidget* parent = nullptr);

    QColor backColor;
    QColor textColor;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A combo box with a coloured edit field (`editPart`, a CColorEdit of the same colours)
// and a list whose items it draws itself: the selected item in white on the system
// highlight colour, the others in textColor on backColor.
class CColorComboBox : public QComboBox
{
    Q_OBJECT
public:
    CColorComboBox(const QColor& backColor, const QColor& textColor, QWidget* parent = nullptr);

    QColor backColor;
    QColor textColor;
    // The edit field; null once the box is made non-editable (the box then deletes it).
    QPointer<CColorEdit> editPart;

    // The colours one list item is drawn in.
    struct ItemColors
    {
        QColor text;
        QColor back;
    };
    ItemColors ColorsOfItem(bool selected) const;
    // Draws one list item into `rect`: background, then its text at x = 3 and 2 pixels
    // below the top, in the box's font. `item` −1 is the selection field, which has no text.
    void DrawListItem(QPainter& painter, const QRect& rect, int item, bool selected) const;
};

// The font-name box: lists the installed scalable faces and shows each name in its own
// face (symbol faces in the dialog font, since their letters are not letters).
class CFontComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit CFontComboBox(QWidget* parent = nullptr);

    // The point size in which face names are drawn.
    std::int32_t itemPointSize = 11;

    // The kind of a listed face, kept as each item's data.
    enum FontType : std::int32_t { kRasterFont = 1, kDeviceFont = 2, kTrueTypeFont = 4 };
    static constexpr int kFaceNameRole = Qt::UserRole;
    static constexpr int kFontTypeRole = Qt::UserRole + 1;
    static constexpr int kSymbolCharsetRole = Qt::UserRole + 2;

    // Whether names are drawn in their own face; one switch for every box, as the dialogs
    // expect of the font box class.
    static bool drawUsingFont;

    // Fills the list with the installed scalable (outline) faces, sorted by name.
    void Setup();
    // Adds one face; the list's order is the caller's.
    void AddFace(const QString& faceName, std::int32_t fontType, bool symbolCharset);
    // Selects the face by its exact name; false (selection unchanged) when it is not listed.
    bool SelectFont(const QString& faceName);
    // The selected face's name; empty with no selection.
    QString GetSelFont() const;

    // Item height = points at the screen's vertical resolution + 4, for the selection field
    // and every item. The box itself is 6 pixels higher than the selection field (its frame).
    void SetItemPointSize(std::int32_t pointSize);
    // Makes the box as high as `pixelHeight` (another control's client height): the item
    // height is 6 pixels less (at least 1), and the name size follows from it (at least 1).
    void FitItemHeight(std::int32_t pixelHeight);
    // The current item height in pixels.
    std::int32_t ItemHeight() const { return itemHeight_; }

    // Draws one item into `rect`; the selection field draws the current item this way, and
    // −1 (no selection) draws only the background.
    void DrawItem(QPainter& painter, QRect rect, int item, bool selected, bool focused) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    void showPopup() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The font an item's name is drawn in: its own face when names are so drawn.
    QFont NameFont(int item) const;
    void ApplyItemHeight(std::int32_t height);
    int ScreenPixelsPerInchY() const;

    std::int32_t itemHeight_ = 0;
};
