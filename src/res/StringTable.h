#pragma once
// The program's texts by their resource numbers.

#include <QString>

// The text of string `id`; the empty text for a number the table does not hold.
QString LoadResString(int id);

namespace Ids {
inline constexpr int kPhotographerDefault = 306;
inline constexpr int kUnusableFile = 310;
inline constexpr int kCaptionTitle = 311;
inline constexpr int kCaptionAuthor = 312;
inline constexpr int kOutOfMemory = 501;
// Before printing: the printer cuts the label's edges; the printer is not a tape printer,
// and the tape printers there are; the question that follows either; printing failed.
inline constexpr int kPrintableBandWarning = 601;
inline constexpr int kNotTapeWarning = 602;
inline constexpr int kTapeQueueList = 603;
inline constexpr int kPrintAnyway = 604;
inline constexpr int kPrintFailed = 605;
inline constexpr int kAppTitle = 57344;
} // namespace Ids
