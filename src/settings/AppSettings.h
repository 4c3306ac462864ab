#pragma once
// Everything the program remembers between runs: what the profile saves, and nothing
// else (the preview's scales and fonts belong to the views that show the label).

#include <QMap>
#include <QString>

#include <array>
#include <cstdint>

// The lens name that stands for the photo's own lens data; the lens list always starts with it.
inline const QString kExifLens = QStringLiteral("Exif");
inline constexpr int kLensSlotCount = 19; // slot 0 is always kExifLens
inline constexpr int kMaxTitleLength = 50;
inline constexpr int kMaxPhotographerLength = 50;
inline constexpr int kMaxLensNameLength = 60;
// The three zoom factors of the preview, smallest first; a factor is one of them exactly.
inline constexpr std::array<float, 3> kZoomSteps = {1.0f, 1.2f, 1.4f};

// Which items of the shooting information may appear on the label: one flag (1 or 0)
// per item, as the preferences set them and the profile keeps them.
struct ShownFields
{
    std::int32_t showMake = 0;
    std::int32_t showModel = 0;
    std::int32_t showLensMake = 0;
    std::int32_t showLensModel = 0;
    std::int32_t showFocalLength = 0;
    std::int32_t showFocalLength35 = 0;
    std::int32_t showFNumber = 0;
    std::int32_t showExposureTime = 0;
    std::int32_t showIso = 0;
    std::int32_t showBiasValue = 0;
    std::int32_t showExposureMode = 0;
    std::int32_t showExposureProgram = 0;
    std::int32_t showMetering = 0;
    std::int32_t showWhiteBalance = 0;
    std::int32_t showDateTime = 0;
    std::int32_t showFileName = 0;
};

// The saved settings: the show flags and everything else the profile holds.
struct AppSettings : ShownFields
{
    QString photographerName;
    QString currentLensName;
    std::array<QString, kLensSlotCount> lensNames;
    float zoomFactor = 0.0f;
    std::int32_t windowLeft = 0;
    std::int32_t windowTop = 0;
    // The screen the window was on (its name); windowLeft and windowTop are in its pixels.
    QString windowScreen;
    std::int32_t unitMm = 0;
    std::int32_t unitInch = 0;
    std::int32_t fontWeight = 0;
    std::int32_t fontItalic = 0;
    QString fontFaceName;
    // The language of the texts the user chose: "ja" or "en"; empty to follow the locale.
    QString language;
    // The tape printer's queue the user printed on last; empty before the first print, when
    // the print dialog starts on the system's default printer.
    QString printerName;
    // Per tape queue, how the user last chose to print on it: true scaled to fit the tape's
    // printable band, false at the label's own size. A queue not in it prints at the
    // label's size.
    QMap<QString, bool> fitTapeByQueue;
};

// How many queues' choices the profile keeps.
inline constexpr int kMaxFitTapeQueues = 32;
