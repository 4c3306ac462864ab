#pragma once
// Exact page sizes in a PDF file the toolkit wrote. Its writer gives every page a media
// box in whole points, so a label's page comes out up to half a point (0.18 mm) longer or
// shorter than the label; this writes the sizes the pages were asked for instead.

#include "platform/WholeFileWriter.h"

#include <QSizeF>
#include <QString>

#include <vector>

// Copies the PDF file at `from` to `to` (written whole or not at all), with the media box
// of each page, in page order, set to the matching size in points (width × height as the
// page lies). The numbers keep their place and the file its length, so its
// cross-reference table stays valid. The file streams through a small buffer: memory
// does not grow with its length. A failure, with `to` unchanged, when `from` cannot be
// read, is cut short (no end-of-file mark) or its pages do not match `pagePoints`.
// `from` may be `to`.
FileWriteResult CopyWithExactPageSizes(const QString& from, const QString& to, const std::vector<QSizeF>& pagePoints);

// The same in place: false, with the file unchanged, on any failure.
bool WriteExactPageSizes(const QString& path, const std::vector<QSizeF>& pagePoints);
