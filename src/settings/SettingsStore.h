#pragma once
// Reading the settings at start-up and writing them back at exit.

#include "settings/AppSettings.h"

#include <QString>

class ProfileFile;
struct FileWriteResult;

// Fills every persisted field of `settings` from the profile file; a missing file, a
// missing key or an unusable value gives the field's default. Never fails.
void LoadSettings(AppSettings& settings, const QString& profilePath);
// Re-creates the profile file with every persisted field, in the fixed order. The new
// file replaces the old one only once it is completely written. False when it could not
// be written (the old file, if any, is then unchanged).
bool SaveSettings(const AppSettings& settings, const QString& profilePath, FileWriteResult* failure = nullptr);

// The same two steps on a profile held in memory.
void LoadSettingsFrom(AppSettings& settings, const ProfileFile& profile);
ProfileFile SettingsProfile(const AppSettings& settings);

// Where the profile lives: in the user's configuration folder, with the program's name
// and the extension "ini"; beside the program file only when a profile of that name is
// already there (a portable copy).
QString DefaultProfilePath();
// The same choice for a given program file and configuration folder.
QString ProfilePathFor(const QString& programFilePath, const QString& configFolder);
// The file named by "--settings FILE" when one was given, otherwise DefaultProfilePath().
QString ResolveProfilePath(const QString& settingsOption);
