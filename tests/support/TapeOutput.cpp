/*
 * Fetches the bytes a tape queue produced for a job, decodes them into one picture per label, and
 * compares the ink of such pictures. WaitForJobOutput supplies the bytes and DecodeLabels picks
 * the decoder for the language. Both decoders walk the commands in order, gather rows of packed
 * dots and let RowsToImage draw them whenever a label ends. They are strict: an unknown command, a
 * row cut short or rows left without an end of label discard the whole result, so an empty list
 * means the stream was not understood or held no label.
 */
#include "support/TapeOutput.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>

#include <algorithm>
#include <optional>

namespace TapeOutput {

std::vector<Queue> DriverQueues()
{
    return {
        {kGhostscriptQueue, Language::PtRaster, 180.0, 128, 51.0, 0},
        // Continuous tape: the driver feeds 150 rows more with every label.
        {kRasterQueue, Language::LmDotLines, 180.0, 128, 34.4, 150},
    };
}

QByteArray WaitForJobOutput(const QString& queue, int jobId, int timeoutMs)
{
    const QString path = QStringLiteral("/var/spool/quillet-tape/%1/job_%2.prn").arg(queue).arg(jobId);
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        // The backend writes the file aside and renames it when the job is through.
        QFile file(path);
        // Opening fails until the rename, so a successful open sees the complete file. An empty
        // file gives the same result as a timeout.
        if (file.open(QIODevice::ReadOnly))
            return file.readAll();
        QThread::msleep(100);
    }
    return {};
}

namespace {

using Row = QByteArray;

// Each row holds eight dots per byte, the highest bit leftmost, and a set bit is black: 0x41 as
// the first byte blackens x = 1 and x = 7. A row shorter than the head leaves the rest white, and
// dots beyond `headDots` are dropped, so the decoders need not check row lengths.
QImage RowsToImage(const std::vector<Row>& rows, int headDots)
{
    QImage image(headDots, static_cast<int>(rows.size()), QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < image.height(); ++y) {
        const Row& row = rows[static_cast<std::size_t>(y)];
        uchar* line = image.scanLine(y);
        for (int x = 0; x < headDots && x / 8 < row.size(); ++x)
            if ((static_cast<unsigned char>(row[x / 8]) >> (7 - x % 8)) & 1)
                line[x] = 0;
    }
    return image;
}

// PackBits ("TIFF" compression): a count byte n < 128 copies n + 1 bytes, n > 128 repeats
// the next byte 257 - n times, 128 is nothing.
std::optional<Row> UnpackBits(const QByteArray& data)
{
    // For example, 02 0A 0B 0C copies three bytes and FE AA gives AA three times (257 - 254). A
    // count that promises more data than is left makes the whole row invalid.
    Row row;
    for (qsizetype i = 0; i < data.size();) {
        const int n = static_cast<unsigned char>(data[i++]);
        if (n < 128) {
            if (i + n + 1 > data.size())
                return std::nullopt;
            row += data.mid(i, n + 1);
            i += n + 1;
        } else if (n > 128) {
            if (i >= data.size())
                return std::nullopt;
            row += QByteArray(257 - n, data[i++]);
        }
    }
    return row;
}

std::vector<QImage> DecodePt(const QByteArray& d)
{
    constexpr int kHead = 128;
    std::vector<QImage> labels;
    std::vector<Row> rows;
    qsizetype i = 0;
    // Past the end this gives -1, which equals no command byte, so a command cut off at the end
    // falls through to a failure instead of reading outside the data. The cast keeps bytes from
    // 0x80 up positive.
    const auto at = [&d](qsizetype k) { return k < d.size() ? static_cast<unsigned char>(d[k]) : -1; };
    while (i < d.size()) {
        const int b = at(i);
        if (b == 0x00) { // the invalidate run before the commands
            ++i;
        } else if (b == 0x1b && at(i + 1) == '@') {
            i += 2;
        } else if (b == 0x1b && at(i + 1) == 'i') {
            // ESC i and a letter: fixed argument lengths.
            const int command = at(i + 2);
            // The argument bytes must be skipped exactly, or they would be read as commands. For
            // 'z' that is 3 + 10 = 13 bytes in all. An unlisted letter has an unknown length, so
            // decoding cannot go on.
            int arguments = -1;
            switch (command) {
            case 'R': case 'M': case 'K': case 'A': case 'a': arguments = 1; break;
            case 'd': arguments = 2; break;
            case 'z': arguments = 10; break;
            case 'S': arguments = 0; break;
            default: return {};
            }
            i += 3 + arguments;
        } else if (b == 'M') { // compression mode
            // The mode's value is skipped: the letter of each row, 'G' or 'g', decides whether its
            // data is unpacked.
            i += 2;
        } else if (b == 'Z') {
            // A blank row carries no data but still takes up one line of the label, so 16 zero
            // bytes stand for it.
            rows.emplace_back(kHead / 8, '\0');
            ++i;
        } else if (b == 'G' || b == 'g') {
            if (i + 3 > d.size())
                return {};
            // The length has its low byte first: 10 00 is 16 bytes. The check above makes sure
            // both bytes exist, and the next one that the data does.
            const int length = at(i + 1) | (at(i + 2) << 8);
            if (i + 3 + length > d.size())
                return {};
            const QByteArray data = d.mid(i + 3, length);
            if (b == 'G') {
                const std::optional<Row> row = UnpackBits(data);
                if (!row)
                    return {};
                rows.push_back(*row);
            } else {
                rows.push_back(data);
            }
            i += 3 + length;
        } else if (b == 0x0c || b == 0x1a) { // end of a label: more follow, or the last
            labels.push_back(RowsToImage(rows, kHead));
            rows.clear();
            ++i;
        } else {
            return {};
        }
    }
    // Rows still waiting here had no end of label, so the stream was cut off and even the finished
    // labels are withheld.
    return rows.empty() ? labels : std::vector<QImage>{};
}

std::vector<QImage> DecodeLm(const QByteArray& d)
{
    constexpr int kHead = 128;
    std::vector<QImage> labels;
    std::vector<Row> rows;
    // The row length and the left offset hold until a command changes them, also across labels;
    // only the rows are cleared when a label ends.
    int bytesPerRow = 0;
    int skipped = 0;
    qsizetype i = 0;
    const auto at = [&d](qsizetype k) { return k < d.size() ? static_cast<unsigned char>(d[k]) : -1; };
    while (i < d.size()) {
        const int b = at(i);
        if (b == 0x00) {
            ++i;
        } else if (b == 0x1b) {
            const int command = at(i + 1);
            if (command == 'D') {
                bytesPerRow = at(i + 2);
                i += 3;
            } else if (command == 'B') {
                // Counted in bytes, not dots: each one puts eight white dots to the left of the
                // rows that follow, so 2 moves them 16 dots to the right.
                skipped = at(i + 2);
                i += 3;
            } else if (command == 'C') { // tape kind
                i += 3;
            } else if (command == 'E' || command == 'G') { // end of a label
                labels.push_back(RowsToImage(rows, kHead));
                rows.clear();
                i += 2;
            } else if (command == 'A' || command == 'Q') {
                i += 2;
            } else {
                return {};
            }
        } else if (b == 0x16) {
            // A row is the byte 0x16 and then `bytesPerRow` bytes of data. They are consumed by
            // length, so a 0x00 or 0x1b among them is not taken for a command.
            if (bytesPerRow < 0 || i + 1 + bytesPerRow > d.size())
                return {};
            rows.push_back(QByteArray(skipped, '\0') + d.mid(i + 1, bytesPerRow));
            i += 1 + bytesPerRow;
        } else {
            return {};
        }
    }
    return rows.empty() ? labels : std::vector<QImage>{};
}

} // namespace

std::vector<QImage> DecodeLabels(Language language, const QByteArray& bytes)
{
    return language == Language::PtRaster ? DecodePt(bytes) : DecodeLm(bytes);
}

// Reads one byte per pixel straight from the scan line, so the picture must be in an 8-bit grey
// format like the one RowsToImage makes. Values below 128 are ink; a picture without any gives a
// null rectangle.
QRect InkBounds(const QImage& tape)
{
    QRect bounds;
    for (int y = 0; y < tape.height(); ++y) {
        const uchar* line = tape.constScanLine(y);
        int first = -1;
        int last = -1;
        for (int x = 0; x < tape.width(); ++x)
            if (line[x] < 128) {
                if (first < 0)
                    first = x;
                last = x;
            }
        // Both ends are included, hence the + 1: ink from x = 3 to x = 7 is 5 wide.
        if (first >= 0)
            bounds |= QRect(first, y, last - first + 1, 1);
    }
    return bounds;
}

// Lines the two pictures up by their topmost ink, so blank tape fed before a label does not
// matter. Sideways nothing is shifted, so an offset across the tape shows up as a difference. Both
// pictures go through InkBounds and need its 8-bit format.
InkDifference CompareInk(const QImage& printed, const QImage& expected)
{
    const QRect ink = InkBounds(printed);
    const QRect expectedInk = InkBounds(expected);
    const auto block = [](const QImage& image, int left, int top) {
        int dots = 0;
        for (int y = top; y < top + 4 && y < image.height(); ++y)
            for (int x = left; x < left + 4 && x < image.width(); ++x)
                dots += qGray(image.pixel(x, y)) < 128;
        // A block is inked when at least half of its 16 dots are, so a few stray dots at an edge
        // do not change it.
        return dots >= 8;
    };
    InkDifference difference;
    // Only whole blocks within the shorter ink height are compared: heights of 30 and 33 give 7
    // block rows, or 28 dots. If either picture has no ink, nothing is compared.
    const int rows = std::min(ink.height(), expectedInk.height()) / 4;
    const int width = std::min(printed.width(), expected.width());
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x + 4 <= width; x += 4) {
            const bool a = block(printed, x, ink.top() + 4 * y);
            const bool b = block(expected, x, expectedInk.top() + 4 * y);
            difference.differing += a != b;
            // Counts the inked blocks of the expected picture only, which gives `differing`
            // something to be measured against.
            difference.inked += b;
        }
    return difference;
}

} // namespace TapeOutput
