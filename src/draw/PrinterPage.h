#pragma once
// The printer's page as the label printer's driver expects it: the page's length follows
// the label, the paper's width (the tape) stays as the driver has it.

class QPrinter;

inline constexpr int kLandscapeOrientation = 2;

// Sets the paper's length (the long side of the portrait page) to `tenthsOfMm`, keeping
// its width and the orientation. False, and nothing changed, for a length that is not
// positive.
bool SetPaperLength(QPrinter& printer, int tenthsOfMm);

// Sets the paper's width (the tape), keeping the length.
bool SetPaperWidth(QPrinter& printer, int tenthsOfMm);

void SetLandscape(QPrinter& printer);
