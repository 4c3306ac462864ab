#pragma once
// Exact page sizes in a PDF file the toolkit wrote. Its writer gives every page a media
// box in whole points, so a label's page comes out up to half a point (0.18 mm) longer or
// shorter than the label; this writes the sizes the pages were asked for instead.

#include <QSizeF>
#include <QString>

#include <vector>

// Rewrites the media box of each page of the file at `path`, in page order, to the
// matching size in points (width × height as the page lies). The file keeps its length
// and every object its offset, so its cross-reference table stays valid. False, with
// the file unchanged, when the file cannot be read or written or its pages do not match
// `pagePoints`.
bool WriteExactPageSizes(const QString& path, const std::vector<QSizeF>& pagePoints);
