#pragma once
// What a bad row of the label table is, said to a person: the window lists it and the
// command line prints it.

#include "series/SeriesCsv.h"

#include <QString>

// "Line 3: ..." in the current language, with the column's name where the fault has one.
QString SeriesProblemText(const SeriesCsvProblem& problem);
