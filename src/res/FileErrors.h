#pragma once
// Why a file cannot be used, from the system's error number: a name for programs, the same
// in every language, and a text for people in theirs.

#include <QString>

// One of a fixed set: "no such file", "permission denied", "is a folder", "not a regular
// file", "too many links", "name too long", or "other" for every other error.
QString FileErrorName(int errorNumber);

// The same reason in a few words, in the current language; an error without a name of its
// own is given by its number and the system's symbol for it ("ELOOP").
QString FileErrorText(int errorNumber);
