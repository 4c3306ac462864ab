#pragma once

#include <QString>

// The number with one decimal, rounded half away from zero on its decimal digits (the
// double written with 17 significant digits), so 4.25 gives "4.3" and 0.35 (written
// 0.34999999999999998) gives "0.3". Like printf: a minus sign for every negative value,
// -0.0 included, and "nan", "inf", "-inf". Every one-decimal text of the program goes
// through here.
QString FormatOneDecimal(double value);

// A length in millimetres as every message writes one: one decimal where it has one ("11.8",
// but "12" and "18" for whole millimetres), a space that no line break takes from the
// number, then "mm".
QString FormatMillimetres(double millimetres);
