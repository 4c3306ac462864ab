// Feeds arbitrary bytes to the metadata read and the label fields that follow it, and
// checks the promises a consumer relies on: a list exactly on success, counts within
// their limits and matching the values held, flags exactly 0 or 1.

#include "FuzzResult.h"

#include "metadata/ExifDirectoryParser.h"
#include "metadata/PhotoMetadataReader.h"
#include "shootinginfo/ShootingInfo.h"

#include <cstdint>
#include <cstdlib>
#include <span>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckEntry(const ExifEntry& e)
{
    if (e.noData) {
        Require(e.values.empty() && e.bytes.empty());
        return;
    }
    switch (e.type) {
    case kTypeAscii:
    case kTypeUndefined:
        Require(e.values.empty() && e.bytes.size() == e.count && e.count <= ExifLimits::kMaxValueBytes);
        break;
    case kTypeRational:
    case kTypeSRational:
        Require(e.bytes.empty() && e.values.size() == 2 * std::size_t{e.count} &&
                std::uint64_t{e.count} * 8 <= ExifLimits::kMaxValueBytes);
        break;
    default:
        Require(e.bytes.empty() && e.values.size() == e.count && e.count >= 1 && e.count <= ExifLimits::kMaxValueBytes);
        break;
    }
}

void CheckFlag(std::int32_t flag)
{
    Require(flag == 0 || flag == 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const PhotoMetadata m = ReadPhotoMetadata(std::span<const std::uint8_t>(data, size));
    ReportFuzzResult(m.result);
    Require(m.directories.has_value() == (m.result == MetadataResult::kOk));
    if (m.directories) {
        Require(!m.directories->empty() && m.directories->size() <= 2);
        Require(m.directories->front().kind == ExifDirectoryKind::Ifd0);
        for (const ExifDirectory& d : *m.directories) {
            Require(d.entryCount <= ExifLimits::kMaxEntries && d.entries.size() <= d.entryCount);
            for (const ExifEntry& e : d.entries) {
                Require(IsWantedTag(e.tag));
                CheckEntry(e);
            }
        }
    }

    ShootingInfo info;
    FillShootingInfo(info, m.directories ? &*m.directories : nullptr);
    for (const std::int32_t flag :
         {info.orientationKnown, info.makeKnown, info.modelKnown, info.lensMakeKnown, info.lensModelKnown,
          info.focalLengthKnown, info.focalLength35Known, info.fNumberKnown, info.exposureTimeKnown, info.isoKnown,
          info.biasValueKnown, info.exposureModeKnown, info.exposureProgramKnown, info.meteringModeKnown,
          info.whiteBalanceKnown, info.dateTimeKnown})
        CheckFlag(flag);
    Require(info.dateTimeKnown == 1 || info.dateTime.isEmpty());
    Require(!info.dateTimeKnown || IsExifDateTime(info.dateTime));
    return 0;
}
