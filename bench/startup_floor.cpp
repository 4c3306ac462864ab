// The floors under the program's start-up: what the same libraries cost before the
// program does anything of its own. bench/startup.sh times these beside `quillet --info`
// and `quillet --export x.png` on a tiny photo, so that a start-up figure can be read as
// the floor plus the program's own share.
//
// Built twice: startup_floor_core links what `quillet` links (QtCore, libjpeg; libtiff is
// loaded only for a TIFF photo), startup_floor_gui adds QtGui, as the export's module does. The first argument names
// what is done after the libraries are loaded:
//   none   nothing (the dynamic loader and the libraries' own initialisers)
//   locale the C library's locale from the environment, as the toolkit's application sets it
//   app    a QCoreApplication (startup_floor_gui: a QGuiApplication on the off-screen platform)
//   png    (gui) and a small image written as PNG to the second argument
//   text   (gui) and a line of text drawn on it in the default font before it is written

#include <QCoreApplication>
#include <QString>

#include <clocale>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>

#ifdef QUILLET_FLOOR_GUI
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#endif

int main(int argc, char** argv)
{
    const char* what = argc > 1 ? argv[1] : "none";
    if (std::strcmp(what, "none") == 0)
        return 0;
    if (std::strcmp(what, "locale") == 0)
        return std::setlocale(LC_ALL, "") != nullptr ? 0 : 1;
    if (std::strcmp(what, "libraries") == 0) {
        // Never asked for by the script: keeps the JPEG library needed by the floor, as it
        // is by the program.
        jpeg_error_mgr errors{};
        jpeg_std_error(&errors);
        return 0;
    }
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
#ifndef QUILLET_FLOOR_GUI
    if (std::strcmp(what, "app") == 0) {
        QCoreApplication app(qtArgc, qtArgv);
        return QCoreApplication::applicationName().isNull() ? 1 : 0;
    }
#else
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(qtArgc, qtArgv);
    if (std::strcmp(what, "app") == 0)
        return 0;
    // As the export does: PNG from the toolkit's own encoder, no image plug-ins looked for.
    QCoreApplication::setLibraryPaths({});
    if (argc < 3) {
        std::fprintf(stderr, "startup_floor_gui: %s needs the PNG's path\n", what);
        return 2;
    }
    // About the size of a label's preview.
    QImage image(610, 168, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (std::strcmp(what, "text") == 0) {
        QPainter painter(&image);
        painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Title 1/250 s F8 ISO 100"));
    } else if (std::strcmp(what, "png") != 0) {
        std::fprintf(stderr, "startup_floor_gui: unknown step %s\n", what);
        return 2;
    }
    return image.save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
#endif
    std::fprintf(stderr, "startup_floor: unknown step %s\n", what);
    return 2;
}
