#include "draw/PdfPageSizes.h"

#include "platform/PathBytes.h"
#include "platform/RegularFile.h"

#include <QByteArray>
#include <QList>

#include <cerrno>
#include <cmath>

#include <unistd.h>

namespace {

constexpr QByteArrayView kMediaBox("/MediaBox [0 0 ");
// What the writer puts between a box's opening and its "]": two numbers. More than this
// without the bracket is no box of the writer's.
constexpr qsizetype kMaxBoxNumbers = 64;
constexpr qsizetype kReadBytes = 64 * 1024;
constexpr QByteArrayView kEndOfFile("%%EOF");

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

// Sets the numbers between `at` and `close` in `bytes` to `size`, when they are that size
// rounded: anything else is not what this program wrote.
bool FixBox(QByteArray& bytes, qsizetype at, qsizetype close, const QSizeF& size)
{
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
    return true;
}

FileWriteResult NotOurPages()
{
    return {EINVAL, "its pages are not the ones drawn"};
}

} // namespace

FileWriteResult CopyWithExactPageSizes(const QString& from, const QString& to, const std::vector<QSizeF>& pagePoints)
{
    const int fd = OpenRegularFileDescriptor(ToFileSystemPath(from));
    if (fd < 0)
        return {errno, "the drawn pages cannot be read"};
    const FileWriteResult result =
        WriteWholeFile(ToFileSystemPath(to), [&](const WriteChunk& write) -> FileWriteResult {
            // `pending` holds what has been read and not yet written: at most a box cut by the
            // end of a read, or the few bytes that might begin one.
            QByteArray pending;
            QByteArray tail; // the last bytes passed on, for the end-of-file mark
            std::size_t page = 0;
            qsizetype searchFrom = 0;
            const auto pass = [&](qsizetype count) {
                const auto* data = reinterpret_cast<const std::uint8_t*>(pending.constData());
                const bool ok = write(std::span(data, static_cast<std::size_t>(count)));
                tail = (tail + pending.left(count)).right(kEndOfFile.size() + 8);
                pending.remove(0, count);
                searchFrom = 0;
                return ok;
            };
            for (;;) {
                const qsizetype kept = pending.size();
                pending.resize(kept + kReadBytes);
                const ssize_t got = ::read(fd, pending.data() + kept, static_cast<std::size_t>(kReadBytes));
                if (got < 0 && errno == EINTR) {
                    pending.resize(kept);
                    continue;
                }
                if (got < 0)
                    return {errno, "the drawn pages cannot be read"};
                pending.resize(kept + got);
                const bool atEnd = got == 0;

                qsizetype keepFrom = -1; // a box whose numbers are not all read yet starts here
                for (qsizetype at = pending.indexOf(kMediaBox, searchFrom); at >= 0;
                     at = pending.indexOf(kMediaBox, at)) {
                    const qsizetype numbers = at + kMediaBox.size();
                    const qsizetype close = pending.indexOf(']', numbers);
                    if (close < 0 || close - numbers > kMaxBoxNumbers) {
                        if (atEnd || pending.size() - numbers > kMaxBoxNumbers)
                            return NotOurPages();
                        keepFrom = at;
                        break;
                    }
                    if (page >= pagePoints.size() || !FixBox(pending, numbers, close, pagePoints[page++]))
                        return NotOurPages();
                    at = close;
                    searchFrom = close;
                }
                if (atEnd) {
                    if (!pass(pending.size()))
                        return {};
                    break;
                }
                // Everything before a box cut short, or before the last bytes that could begin
                // one, is final.
                const qsizetype final = keepFrom >= 0 ? keepFrom
                                                      : std::max(searchFrom, pending.size() - (kMediaBox.size() - 1));
                if (!pass(final))
                    return {};
            }
            if (page != pagePoints.size())
                return NotOurPages();
            // The writer does not report a write that failed; a file cut short lacks the mark
            // it writes last.
            if (!tail.trimmed().endsWith(kEndOfFile))
                return {EIO, "the drawn pages were cut short"};
            return {};
        });
    ::close(fd);
    return result;
}

bool WriteExactPageSizes(const QString& path, const std::vector<QSizeF>& pagePoints)
{
    return CopyWithExactPageSizes(path, path, pagePoints).Ok();
}
