#pragma once

#include <QString>

// The open dialog's filter from the string table's bar-separated pairs of description
// and patterns, in the form the file dialog reads.
QString OpenDialogFilter(const QString& barSeparated);
