#include "draw/PdfPageSizes.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>

#include <cmath>

namespace {

constexpr QByteArrayView kMediaBox("/MediaBox [0 0 ");

// A number in the writer's own form, six decimals.
QByteArray PdfNumber(double value)
{
    return QByteArray::number(value, 'f', 6);
}

// The box's two numbers "W H" padded with spaces to `length`; empty when they do not fit.
QByteArray BoxNumbers(const QSizeF& points, qsizetype length)
{
    QByteArray text = PdfNumber(points.width()) + ' ' + PdfNumber(points.height());
    if (text.size() > length)
        return {};
    text.append(length - text.size(), ' ');
    return text;
}

} // namespace

bool WriteExactPageSizes(const QString& path, const std::vector<QSizeF>& pagePoints)
{
    QFile in(path);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QByteArray bytes = in.readAll();
    in.close();

    std::size_t page = 0;
    for (qsizetype at = bytes.indexOf(kMediaBox); at >= 0; at = bytes.indexOf(kMediaBox, at)) {
        at += kMediaBox.size();
        const qsizetype close = bytes.indexOf(']', at);
        if (close < 0 || page >= pagePoints.size())
            return false;
        const QSizeF& size = pagePoints[page++];
        // Only a box that is the wanted size rounded is this page's: anything else is not
        // what this program wrote.
        bool widthOk = false;
        bool heightOk = false;
        const QList<QByteArray> numbers = bytes.mid(at, close - at).simplified().split(' ');
        if (numbers.size() != 2 || std::abs(numbers[0].toDouble(&widthOk) - size.width()) > 1.0 ||
            std::abs(numbers[1].toDouble(&heightOk) - size.height()) > 1.0 || !widthOk || !heightOk)
            return false;
        const QByteArray exact = BoxNumbers(size, close - at);
        if (exact.isEmpty())
            return false;
        bytes.replace(at, exact.size(), exact);
        at = close;
    }
    if (page != pagePoints.size())
        return false;

    QSaveFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return false;
    return out.commit();
}
