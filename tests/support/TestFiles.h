#pragma once
// Files that the tests of the window and the command line write into their own folders.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QString>

#include <gtest/gtest.h>

// A file of these bytes at `path`, its folder made when missing.
inline QString WriteTestFile(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
    return path;
}

// A JPEG photo of one colour and no shooting data, as the toolkit writes it.
inline QString WriteTestPhoto(const QString& path, int width, int height, QRgb colour = qRgb(200, 60, 40))
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    EXPECT_TRUE(image.save(path, "JPEG")) << path.toStdString();
    return path;
}
