#pragma once

#include <QString>

// The number with one decimal, rounded half away from zero on its decimal digits (the
// double written with 17 significant digits), so 4.25 gives "4.3" and 0.35 (written
// 0.34999999999999998) gives "0.3". Like printf: a minus sign for every negative value,
// -0.0 included, and "nan", "inf", "-inf". Every one-decimal text of the program goes
// through here.
QString FormatOneDecimal(double value);
