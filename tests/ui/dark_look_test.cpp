// The dark look as it is drawn: enabled texts stand out from their ground, disabled ones
// are dimmer, in menus, on buttons and on the custom check boxes.

#include "draw/DarkPalette.h"
#include "support/QtTestApplication.h"
#include "ui/ColorControls.h"
#include "ui/QuilletApp.h"

#include <QAction>
#include <QMenu>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace {

const auto* const kQtEnvironment = ::testing::AddGlobalTestEnvironment(new QtTestEnvironment);

double Luminance(QRgb pixel)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(pixel)) + 0.7152 * channel(qGreen(pixel)) + 0.0722 * channel(qBlue(pixel));
}

// The contrast ratio of two colours as readability guidelines count it (1 to 21).
double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a);
    const double lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// What an area of a rendering shows: its ground (the commonest colour) and the strongest
// contrast any pixel makes against it, which is the text's.
struct Ink
{
    QRgb ground = 0;
    double contrast = 1.0;
};

Ink InkIn(const QImage& image, const QRect& area)
{
    std::map<QRgb, int> counts;
    const QRect inside = area & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ++counts[image.pixel(x, y)];
    Ink ink;
    if (counts.empty())
        return ink;
    ink.ground = std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
                     return a.second < b.second;
                 })->first;
    for (const auto& [pixel, count] : counts)
        ink.contrast = std::max(ink.contrast, Contrast(pixel, ink.ground));
    return ink;
}

QImage Grab(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

class DarkLookTest : public ::testing::Test
{
protected:
    void SetUp() override { ApplyDarkLook(); }
};

TEST_F(DarkLookTest, menuItemsReadLightOnDarkAndDisabledOnesAreDimmer)
{
    QMenu menu;
    QAction* enabled = menu.addAction(QStringLiteral("開く(&O)...\tCtrl+O"));
    QAction* disabled = menu.addAction(QStringLiteral("元に戻す(&U)\tCtrl+Z"));
    disabled->setEnabled(false);
    menu.ensurePolished();
    menu.adjustSize();
    const QImage shot = Grab(menu);
    const Ink on = InkIn(shot, menu.actionGeometry(enabled));
    const Ink off = InkIn(shot, menu.actionGeometry(disabled));

    EXPECT_LE(Luminance(on.ground), Luminance(DarkPalette::kBackground.rgb()))
        << "the menu is no lighter than the window behind it";
    EXPECT_EQ(on.ground, off.ground);
    EXPECT_GE(on.contrast, 4.5) << "enabled items read clearly";
    EXPECT_GE(off.contrast, 1.8) << "disabled items can still be read";
    EXPECT_LT(off.contrast, on.contrast - 1.5) << "disabled items are dimmer than enabled ones";
}

// The same rule on the window's other controls, enabled and disabled side by side.
struct ControlCase
{
    const char* name;
    std::function<QWidget*()> make;
};

void PrintTo(const ControlCase& c, std::ostream* os)
{
    *os << c.name;
}

class DisabledControlTest : public DarkLookTest, public ::testing::WithParamInterface<ControlCase>
{
};

TEST_P(DisabledControlTest, showsItsTextDimmerWhenDisabled)
{
    std::unique_ptr<QWidget> on(GetParam().make());
    std::unique_ptr<QWidget> off(GetParam().make());
    off->setEnabled(false);
    for (QWidget* widget : {on.get(), off.get()}) {
        widget->ensurePolished();
        widget->resize(widget->sizeHint().expandedTo(QSize(120, 24)));
    }
    const QImage onShot = Grab(*on);
    const QImage offShot = Grab(*off);
    const Ink enabled = InkIn(onShot, onShot.rect());
    const Ink disabled = InkIn(offShot, offShot.rect());
    EXPECT_GE(enabled.contrast, 4.0);
    EXPECT_GE(disabled.contrast, 1.5);
    EXPECT_LT(disabled.contrast, enabled.contrast - 1.0);
}

INSTANTIATE_TEST_SUITE_P(
    Controls, DisabledControlTest,
    ::testing::Values(ControlCase{"pushButton", [] { return new QPushButton(QStringLiteral("印刷")); }},
                      // Its caption only: the white box would outshine the text it is judged by.
                      ControlCase{"fieldCheckBox",
                                  [] {
                                      auto* box = new CColorCheckBox(FieldCheckBoxColors(), QStringLiteral("撮影日時"));
                                      box->boxFillColor = box->backColor;
                                      box->boxBorderColor = box->backColor;
                                      return box;
                                  }}),
    [](const auto& row) { return std::string(row.param.name); });

TEST_F(DarkLookTest, everyGroupHoldsTheSchemesColours)
{
    // A role left to the toolkit takes its light default in one group or another; the
    // look must hold for a window that is not active as for one that is.
    const QPalette colours = QApplication::palette();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        EXPECT_EQ(colours.color(group, QPalette::Window), DarkPalette::kBackground);
        EXPECT_EQ(colours.color(group, QPalette::WindowText), DarkPalette::kText);
        EXPECT_EQ(colours.color(group, QPalette::ButtonText), DarkPalette::kText);
    }
    for (const QPalette::ColorRole role :
         {QPalette::Window, QPalette::Base, QPalette::Button, QPalette::Light, QPalette::Midlight, QPalette::Dark,
          QPalette::Mid, QPalette::Shadow, QPalette::Highlight})
        EXPECT_LT(Luminance(colours.color(QPalette::Disabled, role).rgb()), Luminance(qRgb(200, 200, 200))) << role;
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText,
                                           QPalette::PlaceholderText, QPalette::HighlightedText})
        EXPECT_LT(Luminance(colours.color(QPalette::Disabled, role).rgb()),
                  Luminance(colours.color(QPalette::Active, role).rgb()))
            << "disabled role " << role << " is dimmer than the enabled one";
}

} // namespace
