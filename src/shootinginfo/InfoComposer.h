#pragma once
// The four lines of shooting information on the label, in photographers' notation:
//   1  maker. model. lens maker. lens
//   2  focal length ( 35 mm focal length ) F-number exposure-time ISO bias
//   3  exposure mode. exposure program. metering
//   4  white balance date-time file-name
// Only the items whose show flag is set and whose value the photo supplied appear;
// empty items take their separator with them.

#include "settings/AppSettings.h"
#include "shootinginfo/ShootingInfo.h"

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

// The label's lines of shooting information; every array of lines, their widths and
// places on the label and the JSON of --info are sized by it.
inline constexpr std::size_t kInfoLineCount = 4;
using InfoLines = std::array<QString, kInfoLineCount>;

// The show flags of `settings`, which a label takes as its own.
ShownFields ShownFieldsOf(const AppSettings& settings);

// A pure function of its inputs: `lensName` is the lens chosen for the label ("Exif"
// takes the photo's own lens model); `photoPath` is empty while no photo is loaded,
// which hides the lens item. Lines come back free of characters U+0001 to U+001F.
InfoLines ComposeInfoLines(const ShootingInfo& info, const ShownFields& shown, const QString& lensName,
                           const QString& photoPath);
// The same with the show flags and the chosen lens (currentLensName) of `settings`.
InfoLines ComposeInfoLines(const ShootingInfo& info, const AppSettings& settings, const QString& photoPath);
