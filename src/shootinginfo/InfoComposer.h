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

// A pure function of its inputs: the form view calls it after every change and keeps
// the lines. `settings` supplies the sixteen show flags and currentLensName ("Exif"
// takes the photo's own lens model); `photoPath` is empty while no photo is loaded,
// which hides the lens item. Lines come back free of characters U+0001 to U+001F.
std::array<QString, 4> ComposeInfoLines(const ShootingInfo& info, const AppSettings& settings,
                                        const QString& photoPath);
