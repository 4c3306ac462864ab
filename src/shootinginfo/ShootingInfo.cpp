#include "shootinginfo/ShootingInfo.h"

#include "metadata/ExifDirectoryParser.h"
#include "shootinginfo/ExifText.h"

#include <algorithm>
#include <span>

namespace {

// The first entry with the tag in the first directory of the kind; null when either is
// missing.
const ExifEntry* FindEntry(const ExifDirectoryList& directories, ExifDirectoryKind kind, std::uint16_t tag)
{
    const auto directory = std::find_if(directories.begin(), directories.end(),
                                        [kind](const ExifDirectory& d) { return d.kind == kind; });
    if (directory == directories.end())
        return nullptr;
    const auto entry = std::find_if(directory->entries.begin(), directory->entries.end(),
                                    [tag](const ExifEntry& e) { return e.tag == tag; });
    return entry == directory->entries.end() ? nullptr : &*entry;
}

// The last value of an entry of the accepted type, as its words (one, or two for a
// rational); empty when the entry is missing, empty or of another type.
std::span<const std::uint32_t> LastValue(const ExifEntry* entry, std::uint16_t acceptedType)
{
    if (!entry || entry->noData || entry->type != acceptedType)
        return {};
    const std::size_t width = (acceptedType == kTypeRational || acceptedType == kTypeSRational) ? 2 : 1;
    if (entry->values.size() < width)
        return {};
    return std::span(entry->values).last(width);
}

void TakeShort(const ExifEntry* entry, std::uint16_t& value, std::int32_t& known)
{
    const auto word = LastValue(entry, kTypeShort);
    known = word.empty() ? 0 : 1;
    if (known)
        value = static_cast<std::uint16_t>(word[0] & 0xFFFFu);
}

void TakeRational(const ExifEntry* entry, ExifRational& value, std::int32_t& known)
{
    const auto words = LastValue(entry, kTypeRational);
    known = words.empty() ? 0 : 1;
    if (known)
        value = ExifRational{words[0], words[1]};
}

void TakeSRational(const ExifEntry* entry, ExifSRational& value, std::int32_t& known)
{
    const auto words = LastValue(entry, kTypeSRational);
    known = words.empty() ? 0 : 1;
    if (known)
        value = ExifSRational{static_cast<std::int32_t>(words[0]), static_cast<std::int32_t>(words[1])};
}

// Any type is taken: a numeric entry gives the empty text, still known.
void TakeText(const ExifEntry* entry, QString& value, std::int32_t& known)
{
    if (!entry)
        return;
    if (entry->noData) {
        known = 0;
        return;
    }
    value = TrimWideSpace(DecodeExifUtf8(BytesBeforeNul(entry->bytes)));
    known = 1;
}

void TakeDateTime(const ExifDirectoryList& directories, ShootingInfo& info)
{
    struct Source
    {
        ExifDirectoryKind kind;
        std::uint16_t tag;
    };
    static constexpr Source kSources[] = {
        {ExifDirectoryKind::ExifIfd, ExifTag::kDateTimeOriginal},
        {ExifDirectoryKind::ExifIfd, ExifTag::kDateTimeDigitized},
        {ExifDirectoryKind::Ifd0, ExifTag::kDateTime},
    };
    for (const Source& source : kSources) {
        if (info.dateTimeKnown)
            return;
        const ExifEntry* entry = FindEntry(directories, source.kind, source.tag);
        if (!entry || entry->noData)
            continue;
        const QString text = DecodeExifLatin1(BytesBeforeNul(entry->bytes));
        if (IsExifDateTime(text)) {
            info.dateTime = text;
            info.dateTimeKnown = 1;
        }
    }
}

} // namespace

void FillShootingInfo(ShootingInfo& info, const ExifDirectoryList* directories)
{
    info = ShootingInfo{};
    if (!directories)
        return;
    const ExifDirectoryList& list = *directories;
    using K = ExifDirectoryKind;
    namespace T = ExifTag;

    TakeShort(FindEntry(list, K::Ifd0, T::kOrientation), info.orientation, info.orientationKnown);
    TakeText(FindEntry(list, K::Ifd0, T::kMake), info.make, info.makeKnown);
    TakeText(FindEntry(list, K::Ifd0, T::kModel), info.model, info.modelKnown);
    TakeText(FindEntry(list, K::ExifIfd, T::kLensMake), info.lensMake, info.lensMakeKnown);
    TakeText(FindEntry(list, K::ExifIfd, T::kLensModel), info.lensModel, info.lensModelKnown);
    TakeRational(FindEntry(list, K::ExifIfd, T::kFocalLength), info.focalLength, info.focalLengthKnown);
    TakeShort(FindEntry(list, K::ExifIfd, T::kFocalLengthIn35mmFilm), info.focalLength35, info.focalLength35Known);
    TakeRational(FindEntry(list, K::ExifIfd, T::kFNumber), info.fNumber, info.fNumberKnown);
    TakeRational(FindEntry(list, K::ExifIfd, T::kExposureTime), info.exposureTime, info.exposureTimeKnown);
    TakeShort(FindEntry(list, K::ExifIfd, T::kIsoSpeedRatings), info.iso, info.isoKnown);
    TakeSRational(FindEntry(list, K::ExifIfd, T::kExposureBiasValue), info.biasValue, info.biasValueKnown);
    TakeShort(FindEntry(list, K::ExifIfd, T::kExposureMode), info.exposureMode, info.exposureModeKnown);
    TakeShort(FindEntry(list, K::ExifIfd, T::kExposureProgram), info.exposureProgram, info.exposureProgramKnown);
    TakeShort(FindEntry(list, K::ExifIfd, T::kMeteringMode), info.meteringMode, info.meteringModeKnown);
    TakeShort(FindEntry(list, K::ExifIfd, T::kWhiteBalance), info.whiteBalance, info.whiteBalanceKnown);
    TakeDateTime(list, info);
}

bool IsExifDateTime(const QString& text)
{
    // "\d{4}:\d{1,2}:\d{1,2}\x20\d{1,2}:\d{1,2}:\d{1,2}" over the whole text. Each digit
    // run is followed by a non-digit or the end, so taking digits greedily decides the
    // match without backtracking.
    qsizetype pos = 0;
    const auto digits = [&](int least, int most) {
        int n = 0;
        while (n < most && pos < text.size() && text.at(pos) >= u'0' && text.at(pos) <= u'9') {
            ++pos;
            ++n;
        }
        return n >= least;
    };
    const auto literal = [&](char16_t c) {
        if (pos >= text.size() || text.at(pos) != c)
            return false;
        ++pos;
        return true;
    };
    return digits(4, 4) && literal(u':') && digits(1, 2) && literal(u':') && digits(1, 2) && literal(u' ') &&
           digits(1, 2) && literal(u':') && digits(1, 2) && literal(u':') && digits(1, 2) && pos == text.size();
}
