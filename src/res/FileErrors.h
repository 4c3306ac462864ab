#pragma once
// Why a file cannot be used, from the system's error number: a name for programs, the same
// in every language, and a text for people in theirs.

#include <QString>

// One of a fixed set: "no such file", "permission denied", "is a folder", "not a regular
// file", "too many links", "name too long", or "other" for every other error.
QString FileErrorName(int errorNumber);

// The reason in a few words, in the current language, the same for a file read or written
// (every message that names a file's error takes it from here); an error without a text of
// its own is given by its number and the system's symbol for it ("EXDEV").
QString FileErrorText(int errorNumber);
