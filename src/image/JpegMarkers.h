#pragma once
// The marker structure of a JPEG stream, walked without decoding it: where each marker
// segment lies, where each scan's compressed data starts, and whether the stream is whole.

#include "image/JpegDecoder.h"
#include "platform/ByteSource.h"

#include <cstdint>
#include <memory>

// The bytes of a JPEG source through the byte reader: read by position from the open file,
// so that the library's own reading of the same stream is not disturbed, or from memory.
// Either may be read by several threads at once.
std::unique_ptr<ByteSource> JpegBytesOf(const JpegSource& source);

enum class JpegStreamShape {
    Whole,        // up to its end marker, or ending between two segments
    EndsInScan,   // ends inside a scan's compressed data: cut short, or only its end marker lacks
    CutShort,     // ends inside a marker segment, or does not start as a JPEG stream
    TooManyScans, // more than kMaxJpegScans scans
};

// What the walk hands on, segment by segment.
class JpegSegmentVisitor
{
public:
    virtual ~JpegSegmentVisitor() = default;

    // Whether the content of segments with this marker is wanted; the others are stepped over.
    virtual bool Wants(int marker) const = 0;
    // A wanted segment's content, its positions counting from the segment's first byte after
    // the length; `end` is where it ends in the stream (for a scan header, where the scan's
    // compressed data starts). The end-of-image marker comes with no content.
    virtual void Segment(int marker, ByteReader* content, std::uint64_t end) = 0;
    // A restart marker in a scan's compressed data; `after` is where the data goes on.
    virtual void RestartMarker(int /*marker*/, std::uint64_t /*after*/) {}
    // A zero stuffed after a 0xFF data byte of a scan's compressed data, with `fills` more
    // 0xFF bytes before it, fill bytes that the data drops as well; `after` is where the data
    // goes on.
    virtual void StuffedZero(std::uint64_t /*after*/, int /*fills*/) {}
};

// Walks the markers of the whole stream and steps over the compressed data of every scan
// without decoding it. A stream cut inside a marker segment is refused as a fully decoded one
// would be, and so is one with too many scans. The stream may end between two segments.
// Whether a stream that ends inside a scan's data lacks only its end marker or was cut short
// only decoding that scan can tell.
JpegStreamShape WalkJpegStream(const ByteReader& stream, JpegSegmentVisitor& visitor);
