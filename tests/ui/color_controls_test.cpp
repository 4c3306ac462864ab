// The dark controls read back from their pixels: colours at known points, the mark while a
// button is held, the combo list's item colours and the font box's item heights.

#include "ui/ColorControls.h"

#include "support/QtTestApplication.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QMouseEvent>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// The pointer is never read: initialising it registers the environment before main starts the
// tests, and googletest then owns and deletes it.
const auto* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

QRgb Rgb(int r, int g, int b)
{
    return qRgb(r, g, b);
}

// grab() renders the widget without showing it. Converting to RGB32 drops alpha, so pixels compare
// exactly with Rgb(); the tests' coordinates hold at a device pixel ratio of 1.
QImage Grab(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// Delivers the event straight to the widget, whose handlers have run on return. No lookup of the
// widget under the pointer takes place, so `at` may lie outside it, as a drag-off needs.
void SendMouse(QWidget& widget, QEvent::Type type, const QPoint& at)
{
    // These are the buttons held after the event: none once released, the left one for a press or
    // a move. QAbstractButton ignores a move without the left button held, so a drag-off would
    // otherwise go unnoticed.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), widget.mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(&widget, &event);
}

// One drawing case: the first two fields are set on the control, while markShown is the expected
// look and is only compared with the pixels.
struct ButtonState
{
    std::int32_t checkedFlag;
    bool down;
    bool markShown;
};

// googletest finds this by argument-dependent lookup and prints the parameter with it; {1, true,
// false} comes out as checkedPressedNoMark.
void PrintTo(const ButtonState& state, std::ostream* os)
{
    *os << (state.checkedFlag ? "checked" : "unchecked") << (state.down ? "Pressed" : "")
        << (state.markShown ? "MarkShown" : "NoMark");
}

class CheckBoxDrawing : public ::testing::TestWithParam<ButtonState>
{
};

TEST_P(CheckBoxDrawing, squareOutlineFillAndMarkAtThirteenPixels)
{
    const ButtonState state = GetParam();
    CColorCheckBox box(FieldCheckBoxColors(), QStringLiteral("Make"));
    box.resize(90, 13);
    box.checkedFlag = state.checkedFlag;
    box.setDown(state.down);
    const QImage image = Grab(box);

    // At a height of 13 the square covers 0 to 12 both ways: two corners and the right edge must
    // be outline, and (10, 10) is fill that the mark does not reach.
    EXPECT_EQ(image.pixel(0, 0), Rgb(50, 50, 50));
    EXPECT_EQ(image.pixel(12, 12), Rgb(50, 50, 50));
    EXPECT_EQ(image.pixel(12, 6), Rgb(50, 50, 50));
    EXPECT_EQ(image.pixel(10, 10), Rgb(255, 255, 255));
    EXPECT_EQ(image.pixel(13, 12), Rgb(76, 76, 76)) << "the caption area starts at x = 13";
    EXPECT_EQ(image.pixel(89, 12), Rgb(76, 76, 76));
    // (3, 4)–(4, 7) is the mark's first stroke.
    EXPECT_EQ(image.pixel(4, 6), state.markShown ? Rgb(0, 0, 120) : Rgb(255, 255, 255));
    // Drawing never changes the state.
    EXPECT_EQ(box.checkedFlag, state.checkedFlag);
}

// The mark shows when exactly one of checkedFlag and down is set. Holding the button previews the
// state a release would give, so a held, checked box, {1, true, false}, is drawn without it.
INSTANTIATE_TEST_SUITE_P(States, CheckBoxDrawing,
                         ::testing::Values(ButtonState{0, false, false}, ButtonState{1, false, true},
                                           ButtonState{0, true, true}, ButtonState{1, true, false}));

class RadioDrawing : public ::testing::TestWithParam<ButtonState>
{
};

TEST_P(RadioDrawing, circleAndDot)
{
    const ButtonState state = GetParam();
    CColorRadio radio(UnitRadioColors(), QStringLiteral("mm"));
    radio.resize(60, 17); // d = 16
    radio.checkedFlag = state.checkedFlag;
    radio.setDown(state.down);
    const QImage image = Grab(radio);

    EXPECT_EQ(image.pixel(0, 0), Rgb(82, 82, 82)) << "outside the circle";
    EXPECT_EQ(image.pixel(40, 16), Rgb(82, 82, 82));
    EXPECT_EQ(image.pixel(7, 0), Rgb(50, 50, 50)) << "top of the circle";
    EXPECT_EQ(image.pixel(2, 7), Rgb(255, 255, 255)) << "inside the circle, outside the dot";
    EXPECT_EQ(image.pixel(7, 7), state.markShown ? Rgb(0, 0, 120) : Rgb(255, 255, 255));
    EXPECT_EQ(radio.checkedFlag, state.checkedFlag);
}

INSTANTIATE_TEST_SUITE_P(States, RadioDrawing,
                         ::testing::Values(ButtonState{0, false, false}, ButtonState{1, false, true},
                                           ButtonState{0, true, true}));

// The steps share one box and build on each other: checkedFlag goes from 0 to 1 by the click,
// stays 1 through the abandoned press and returns to 0 by click().
TEST(ColorButton, aCompletedClickInvertsTheStateOnceAndAnAbandonedPressNot)
{
    CColorCheckBox box(FieldCheckBoxColors(), QStringLiteral("Model"));
    box.resize(90, 13);
    const QPoint inside(5, 5);

    SendMouse(box, QEvent::MouseButtonPress, inside);
    EXPECT_TRUE(box.isDown());
    // Repaints while the button is held leave the state alone.
    Grab(box);
    Grab(box);
    EXPECT_EQ(box.checkedFlag, 0);
    SendMouse(box, QEvent::MouseButtonRelease, inside);
    EXPECT_EQ(box.checkedFlag, 1);

    // Pressed, dragged off and released outside: no click, no change.
    SendMouse(box, QEvent::MouseButtonPress, inside);
    // (200, 50) is outside the 90 × 13 box, so the move takes the button out of its down state and
    // the release that follows makes no click.
    SendMouse(box, QEvent::MouseMove, QPoint(200, 50));
    SendMouse(box, QEvent::MouseButtonRelease, QPoint(200, 50));
    EXPECT_EQ(box.checkedFlag, 1);

    // The owner's handler runs after the control's own inversion and has the last word.
    std::int32_t seen = -1;
    // `seen` starts at -1 to expose a handler that never ran. Reading 0, the inverse of the 1 held
    // before, shows that the inversion came first.
    QObject::connect(&box, &QAbstractButton::clicked, [&] { seen = box.checkedFlag; });
    box.click();
    EXPECT_EQ(seen, 0);
}

TEST(ColorEdit, twoPixelWhiteFrameAroundTheColouredFieldAndLightText)
{
    CColorEdit edit(QColor(145, 145, 145), QColor(230, 230, 230));
    // Without antialiasing the glyphs are drawn in the plain text colour, so exact matches can be
    // counted; blended edges would not equal it.
    QFont aliased = edit.font();
    aliased.setStyleStrategy(QFont::NoAntialias);
    edit.setFont(aliased);
    edit.setText(QStringLiteral("HHHH"));
    edit.setCursorPosition(0);
    edit.resize(120, 24);
    const QImage image = Grab(edit);
    int textPixels = 0;
    for (int y = 2; y < 22; ++y) {
        for (int x = 2; x < 60; ++x)
            textPixels += image.pixel(x, y) == Rgb(230, 230, 230) ? 1 : 0;
    }
    EXPECT_GT(textPixels, 10);
    for (const QPoint at :
         {QPoint(0, 0), QPoint(1, 1), QPoint(119, 23), QPoint(118, 22), QPoint(60, 0), QPoint(60, 1)}) {
        EXPECT_EQ(image.pixel(at), Rgb(255, 255, 255)) << at.x() << "," << at.y();
    }
    EXPECT_EQ(image.pixel(2, 2), Rgb(145, 145, 145));
    EXPECT_EQ(image.pixel(100, 12), Rgb(145, 145, 145));
}

TEST(ColorComboBox, listItemsSelectedWhiteOnHighlightOthersLightOnMidGray)
{
    CColorComboBox box(QColor(145, 145, 145), QColor(230, 230, 230));
    ASSERT_NE(box.editPart, nullptr);
    EXPECT_EQ(box.lineEdit(), box.editPart.data());
    EXPECT_EQ(box.editPart->backColor, QColor(145, 145, 145));
    box.addItem(QStringLiteral("HHHHHHHH"));
    // Whole pixels of the text colour, not blends with the background.
    QFont aliased = box.font();
    aliased.setStyleStrategy(QFont::NoAntialias);
    box.setFont(aliased);

    const QColor highlight = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    struct Case
    {
        int item;
        bool selected;
        QRgb back;
        QRgb text;
    };
    const Case cases[] = {
        {0, true, highlight.rgb(), Rgb(255, 255, 255)},
        {0, false, Rgb(145, 145, 145), Rgb(230, 230, 230)},
        {-1, false, Rgb(145, 145, 145), 0},
    };
    for (const Case& c : cases) {
        // The item covers rows 5 to 24 of 30, and the image starts black, so paint that strays
        // above the item would show at (50, 2).
        QImage image(100, 30, QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            QPainter painter(&image);
            box.DrawListItem(painter, QRect(0, 5, 100, 20), c.item, c.selected);
        }
        // These two points lie at the item's right and bottom edges: the background must fill the
        // whole rectangle, not just the area behind the text.
        EXPECT_EQ(image.pixel(99, 6), c.back) << c.item << c.selected;
        EXPECT_EQ(image.pixel(1, 24), c.back);
        EXPECT_EQ(image.pixel(50, 2), Rgb(0, 0, 0)) << "nothing outside the item";
        EXPECT_EQ(image.pixel(1, 10), c.back) << "the text starts at x = 3";
        int textPixels = 0;
        for (int y = 5; y < 25; ++y) {
            for (int x = 3; x < 100; ++x)
                textPixels += image.pixel(x, y) == c.text ? 1 : 0;
        }
        if (c.item >= 0)
            EXPECT_GT(textPixels, 10) << "the item text in its colour";
        else
            EXPECT_EQ(textPixels, 0) << "the selection field's item has no text";
    }
}

TEST(FontComboBox, itemHeightsFromPointsAndFromAnotherControl)
{
    CFontComboBox box;
    if (box.logicalDpiY() != 96)
        GTEST_SKIP() << "the figures are for a 96-dpi screen";
    EXPECT_EQ(box.itemPointSize, 11);

    struct Case
    {
        const char* call;
        int argument;
        int itemHeight;
        int itemPointSize;
    };
    // The rows act on one box, in order. FitItemHeight takes the other control's height and leaves
    // room for the 6-pixel frame, so 22 gives 16. Both 7 and 2 give 1: the item height stops
    // there, where 2 - 6 would be negative. The last row shows that a normal size can be set again
    // afterwards.
    const Case cases[] = {
        {"SetItemPointSize", 11, 19, 11}, {"FitItemHeight", 22, 16, 9},   {"FitItemHeight", 7, 1, 1},
        {"FitItemHeight", 2, 1, 1},       {"SetItemPointSize", 8, 15, 8},
    };
    for (const Case& c : cases) {
        if (std::string(c.call) == "SetItemPointSize")
            box.SetItemPointSize(c.argument);
        else
            box.FitItemHeight(c.argument);
        EXPECT_EQ(box.ItemHeight(), c.itemHeight) << c.call << "(" << c.argument << ")";
        EXPECT_EQ(box.itemPointSize, c.itemPointSize) << c.call << "(" << c.argument << ")";
        EXPECT_EQ(box.height(), c.itemHeight + 6) << "the box is its selection field plus the frame";
    }
}

TEST(FontComboBox, selectsListedFacesOnly)
{
    CFontComboBox box;
    box.AddFace(QStringLiteral("Alpha"), CFontComboBox::kTrueTypeFont, false);
    box.AddFace(QStringLiteral("Beta"), CFontComboBox::kTrueTypeFont, false);
    EXPECT_TRUE(box.SelectFont(QStringLiteral("Beta")));
    EXPECT_EQ(box.GetSelFont(), QStringLiteral("Beta"));
    // Matching is case-sensitive, and a failed call returns false and leaves the earlier choice in
    // place.
    EXPECT_FALSE(box.SelectFont(QStringLiteral("beta")));
    EXPECT_FALSE(box.SelectFont(QStringLiteral("Gamma")));
    EXPECT_EQ(box.GetSelFont(), QStringLiteral("Beta"));
    box.setCurrentIndex(-1);
    EXPECT_EQ(box.GetSelFont(), QString());

    // Setup lists installed outline faces and nothing twice.
    box.Setup();
    ASSERT_GT(box.count(), 0);
    EXPECT_EQ(box.currentIndex(), -1) << "a fresh list has nothing chosen";
    // Setup replaces the list instead of adding to it, so the face added by hand is gone.
    EXPECT_FALSE(box.SelectFont(QStringLiteral("Alpha")));
}

TEST(FontComboBox, symbolFacesAreListedInTheDialogFont)
{
    CFontComboBox box;
    box.SetItemPointSize(11);
    QPalette colors = box.palette();
    colors.setColor(QPalette::Base, QColor(10, 20, 30));
    box.setPalette(colors);
    const QString face = QStringLiteral("DejaVu Serif");
    box.AddFace(face, CFontComboBox::kTrueTypeFont, false);
    // The same face again with only the last argument changed, so a difference between the
    // drawings of items 0 and 1 can come only from that flag.
    box.AddFace(face, CFontComboBox::kTrueTypeFont, true);
    const auto render = [&](int item, bool ownFace) {
        // drawUsingFont is static, so it applies to every CFontComboBox and outlives this test; it
        // is set back to false after the last render for the tests that follow.
        CFontComboBox::drawUsingFont = ownFace;
        QImage image(200, box.ItemHeight(), QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        box.DrawItem(painter, image.rect(), item, false, false);
        return image;
    };
    const QImage plain = render(0, false);
    const QImage ownFace = render(0, true);
    const QImage symbol = render(1, true);
    CFontComboBox::drawUsingFont = false;

    EXPECT_NE(plain, ownFace) << "a text face is drawn in itself";
    EXPECT_EQ(plain, symbol) << "a symbol face keeps the dialog font";
    // The type symbol sits at the left, one point smaller than the item, on no white.
    bool symbolDrawn = false;
    for (int y = 0; y < plain.height(); ++y) {
        for (int x = 0; x < 14; ++x) {
            EXPECT_NE(plain.pixel(x, y), Rgb(255, 255, 255)) << "white is transparent";
            symbolDrawn = symbolDrawn || plain.pixel(x, y) == Rgb(0, 0, 0);
        }
    }
    EXPECT_TRUE(symbolDrawn);
}

} // namespace

namespace {

TEST(FontComboBox, drawsOneTypeSymbolInTheItemsTextColour)
{
    CFontComboBox box;
    box.SetItemPointSize(11);
    box.AddFace(QStringLiteral("DejaVu Sans"), CFontComboBox::kTrueTypeFont, false);
    for (const bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "selected" : "plain");
        QImage image(200, box.ItemHeight(), QImage::Format_RGB32);
        image.fill(Qt::black);
        QPainter painter(&image);
        box.DrawItem(painter, image.rect(), 0, selected, false);
        painter.end();
        const QPalette& colours = box.palette();
        const QRgb ground =
            (selected ? colours.color(QPalette::Active, QPalette::Highlight) : colours.color(QPalette::Base)).rgb();
        const QRgb ink =
            (selected ? colours.color(QPalette::Active, QPalette::HighlightedText) : colours.color(QPalette::Text))
                .rgb();
        // The symbol's column holds the ground and the symbol's one colour, nothing else:
        // no second, grey letter behind it.
        const int symbolSize = box.ItemHeight() - 1;
        // At 11 points and 96 dpi ItemHeight() is 19, so columns 0 to 17 are searched.
        int inkPixels = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < symbolSize; ++x) {
                const QRgb pixel = image.pixel(x, y);
                EXPECT_TRUE(pixel == ground || pixel == ink) << x << "," << y << " " << std::hex << pixel;
                inkPixels += pixel == ink ? 1 : 0;
            }
        EXPECT_GT(inkPixels, 10) << "the symbol is drawn";
    }
}

TEST(FontComboBox, itsListIsWideEnoughForTheWholeNames)
{
    CFontComboBox box;
    CFontComboBox::drawUsingFont = true;
    box.SetItemPointSize(11);
    const QStringList names = {QStringLiteral("Noto Sans Mono CJK JP"), QStringLiteral("Noto Sans Mono CJK KR"),
                               QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("Short")};
    for (const QString& name : names)
        box.AddFace(name, CFontComboBox::kTrueTypeFont, false);
    box.setFixedWidth(120);
    box.show();
    box.showPopup();
    // Read while the popup is open. The viewport leaves out the list's frame and any scroll bar,
    // so this is the width the names really get.
    const int listWidth = box.view()->viewport()->width();
    // Each name drawn in its own face at the box's name size, after the symbol and its gap.
    int widest = 0;
    for (const QString& name : names) {
        QFont face(name);
        // Integer division cuts the size: 11 points at 96 dpi give 1056 / 72 = 14 pixels. The next
        // line adds the item height, 19, and a gap of 6, so a name needs its own width plus 25.
        face.setPixelSize(box.itemPointSize * box.logicalDpiY() / 72);
        widest = std::max(widest, QFontMetrics(face).horizontalAdvance(name) + box.ItemHeight() + 6);
    }
    box.hidePopup();
    CFontComboBox::drawUsingFont = false;
    // Guards the next check: if the names fitted into 120 pixels, a list no wider than the box
    // would pass it too.
    EXPECT_GT(widest, 120) << "the names are longer than the box";
    EXPECT_GE(listWidth, widest) << "every name shows whole in the list";
}

} // namespace

namespace {

// What screen readers are told of the owner-drawn buttons: their kind and their own state.
TEST(ColorButtonAccessibility, reportsTheRoleAndTheButtonsOwnCheckedState)
{
    CColorCheckBox box(FieldCheckBoxColors(), QStringLiteral("撮影日時"));
    CColorRadio radio(UnitRadioColors(), QStringLiteral("mm"));
    const struct
    {
        CColorButtonBase* button;
        QAccessible::Role role;
    } cases[] = {{&box, QAccessible::CheckBox}, {&radio, QAccessible::RadioButton}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button->text().toStdString());
        // Qt owns the interface, so it is not deleted here. It is fetched once per button, before
        // the flag changes, so it must read the state from the button at each call.
        QAccessibleInterface* face = QAccessible::queryAccessibleInterface(c.button);
        ASSERT_NE(face, nullptr);
        EXPECT_EQ(face->role(), c.role);
        EXPECT_EQ(face->text(QAccessible::Name), c.button->text());
        // Writes the flag directly, with no click or signal, so the reported state has to follow
        // checkedFlag itself.
        for (const std::int32_t flag : {0, 1}) {
            c.button->checkedFlag = flag;
            EXPECT_TRUE(face->state().checkable);
            EXPECT_EQ(face->state().checked, flag == 1);
        }
        // The reader's press clicks the button, which inverts its own state.
        ASSERT_NE(face->actionInterface(), nullptr);
        // The loop above leaves the flag at 1; starting again from 0 makes the 1 expected below
        // evidence of an inversion.
        c.button->checkedFlag = 0;
        // Runs the first action the interface lists, so the press has to come first for both kinds
        // of button.
        face->actionInterface()->doAction(face->actionInterface()->actionNames().front());
        EXPECT_EQ(c.button->checkedFlag, 1);
    }
}

} // namespace
