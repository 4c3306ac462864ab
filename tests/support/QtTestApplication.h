#pragma once
// One QApplication for the whole test program, made before the first test runs.

#include <QApplication>
#include <QImage>

#include <gtest/gtest.h>

class QtTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        if (QCoreApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "quillet_label_tests";
            static char* argv[] = {name, nullptr};
            application_ = new QApplication(argc, argv);
        }
    }

private:
    QApplication* application_ = nullptr;
};

// An RGB32 image of the given resolution, which stands in for a screen or a printer.
inline QImage DeviceImage(int width, int height, int pixelsPerInch)
{
    QImage image(width, height, QImage::Format_RGB32);
    const int dotsPerMeter = qRound(pixelsPerInch / 0.0254);
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::black);
    return image;
}
