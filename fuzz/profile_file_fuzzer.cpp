// Any bytes as a profile file: parsing and loading must not crash, and whatever the file
// held, the loaded settings must be ones the rest of the program can rely on.

#include "settings/ProfileFile.h"
#include "settings/SettingsStore.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

void CheckUsable(const AppSettings& s)
{
    Require(s.photographerName.size() <= kMaxPhotographerLength);
    Require(s.lensNames[0] == u"Exif");
    bool gap = false;
    for (std::size_t i = 1; i < s.lensNames.size(); ++i) {
        const QString& name = s.lensNames[i];
        Require(name.size() <= kMaxLensNameLength);
        if (name.isEmpty()) {
            gap = true;
            continue;
        }
        Require(!gap); // no name after an empty slot
        Require(std::count(s.lensNames.begin(), s.lensNames.end(), name) == 1);
    }
    Require(!s.currentLensName.isEmpty());
    Require(std::find(s.lensNames.begin(), s.lensNames.end(), s.currentLensName) != s.lensNames.end());
    Require(s.zoomFactor == 1.0f || s.zoomFactor == 1.2f || s.zoomFactor == 1.4f);
    for (const std::int32_t flag :
         {s.showMake, s.showModel, s.showLensMake, s.showLensModel, s.showFocalLength, s.showFocalLength35,
          s.showFNumber, s.showExposureTime, s.showIso, s.showBiasValue, s.showExposureMode, s.showExposureProgram,
          s.showMetering, s.showWhiteBalance, s.showDateTime, s.showFileName})
        Require(flag == 0 || flag == 1);
    Require(s.unitMm + s.unitInch == 1 && (s.unitMm == 0 || s.unitMm == 1));
    Require(s.fontWeight == 400 || s.fontWeight == 700);
    Require(s.fontItalic == 0 || s.fontItalic == 255);
    Require(!s.fontFaceName.isEmpty());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const ProfileFile profile = ProfileFile::FromBytes(QByteArrayView(data, static_cast<qsizetype>(size)));
    AppSettings loaded;
    LoadSettingsFrom(loaded, profile);
    CheckUsable(loaded);

    // What the program saves from them loads as usable settings again.
    AppSettings reloaded;
    LoadSettingsFrom(reloaded, ProfileFile::FromBytes(SettingsProfile(loaded).ToBytes()));
    CheckUsable(reloaded);
    return 0;
}
