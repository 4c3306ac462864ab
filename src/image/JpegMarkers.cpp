#include "image/JpegMarkers.h"

#include <cstdio>
#include <vector>

std::unique_ptr<ByteSource> JpegBytesOf(const JpegSource& source)
{
    if (source.file)
        return std::make_unique<DescriptorByteSource>(::fileno(source.file));
    return std::make_unique<SpanByteSource>(std::span(source.data, source.size));
}

JpegStreamShape WalkJpegStream(const ByteReader& stream, JpegSegmentVisitor& visitor)
{
    ByteStream bytes(stream, 0);
    if (bytes.Next() != 0xFF || bytes.Next() != 0xD8)
        return JpegStreamShape::CutShort;
    std::vector<std::uint8_t> content;
    int scans = 0;
    int code = -1; // a marker already found by the scan before
    for (;;) {
        if (code < 0) {
            int c = bytes.Next();
            if (c < 0)
                return JpegStreamShape::Whole;
            // Anything between segments but fill bytes and markers is damage the library
            // would step over; only the markers matter here.
            while (c != 0xFF) {
                if ((c = bytes.Next()) < 0)
                    return JpegStreamShape::Whole;
            }
            while (c == 0xFF) {
                if ((c = bytes.Next()) < 0)
                    return JpegStreamShape::CutShort;
            }
            code = c;
        }
        const int marker = code;
        code = -1;
        if (marker == 0xD9) {
            visitor.Segment(marker, nullptr, bytes.Position());
            return JpegStreamShape::Whole;
        }
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        const int high = bytes.Next();
        const int low = bytes.Next();
        if (low < 0)
            return JpegStreamShape::CutShort;
        const int length = (high << 8) | low;
        if (length < 2)
            return JpegStreamShape::CutShort;
        const auto contentLength = static_cast<std::size_t>(length - 2);
        if (visitor.Wants(marker)) {
            content.resize(contentLength);
            if (!bytes.Read(content))
                return JpegStreamShape::CutShort;
            SpanByteSource segment(content);
            ByteReader reader(segment);
            visitor.Segment(marker, &reader, bytes.Position());
        } else if (!bytes.Skip(contentLength)) {
            return JpegStreamShape::CutShort;
        }
        if (marker != 0xDA)
            continue;
        if (++scans > kMaxJpegScans)
            return JpegStreamShape::TooManyScans;
        // The compressed data runs up to the next marker that is neither a stuffed zero nor
        // a restart marker.
        for (;;) {
            if (!bytes.SkipPast(0xFF))
                return JpegStreamShape::EndsInScan;
            int c = bytes.Next();
            int fills = 0;
            for (; c == 0xFF; ++fills)
                c = bytes.Next();
            if (c < 0)
                return JpegStreamShape::EndsInScan;
            if (c == 0x00) {
                visitor.StuffedZero(bytes.Position(), fills);
            } else if (c >= 0xD0 && c <= 0xD7) {
                visitor.RestartMarker(c, bytes.Position());
            } else {
                code = c;
                break;
            }
        }
    }
}
