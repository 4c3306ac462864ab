// The settings file is read once at start-up and written once at exit; these measure
// both for a real profile and how long a hostile one may hold up the start.

#include "settings/ProfileFile.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

AppSettings JapaneseSettings()
{
    AppSettings s;
    LoadSettingsFrom(s, ProfileFile());
    s.photographerName = QStringLiteral("山田 太郎");
    for (int i = 1; i < kLensSlotCount; ++i)
        s.lensNames[static_cast<std::size_t>(i)] = QStringLiteral("広角ズーム %1-35mm F2.8").arg(i);
    s.currentLensName = s.lensNames[5];
    return s;
}

void BM_LoadFullProfile(benchmark::State& state)
{
    const QByteArray bytes = SettingsProfile(JapaneseSettings()).ToBytes();
    for (auto _ : state) {
        AppSettings s;
        LoadSettingsFrom(s, ProfileFile::FromBytes(bytes));
        benchmark::DoNotOptimize(s);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_LoadFullProfile);

void BM_BuildProfileBytes(benchmark::State& state)
{
    const AppSettings s = JapaneseSettings();
    for (auto _ : state)
        benchmark::DoNotOptimize(SettingsProfile(s).ToBytes());
}
BENCHMARK(BM_BuildProfileBytes);

void BM_SaveSettingsToDisk(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quillet.ini"));
    const AppSettings s = JapaneseSettings();
    for (auto _ : state)
        benchmark::DoNotOptimize(SaveSettings(s, path)); // includes the sync to disk
}
BENCHMARK(BM_SaveSettingsToDisk)->Unit(benchmark::kMicrosecond);

// The largest file that is read, made of the shortest key lines: the most entries a
// profile can hold, each looked up by all 48 keys of a load.
void BM_LoadLargestHostileProfile(benchmark::State& state)
{
    QByteArray bytes;
    bytes.reserve(ProfileFile::kMaxFileBytes);
    bytes.append("[EXIF_PREFERENCE_BOX_DATA]\n");
    while (bytes.size() + 4 <= ProfileFile::kMaxFileBytes)
        bytes.append("ab=\n");
    for (auto _ : state) {
        AppSettings s;
        LoadSettingsFrom(s, ProfileFile::FromBytes(bytes));
        benchmark::DoNotOptimize(s);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}
BENCHMARK(BM_LoadLargestHostileProfile)->Unit(benchmark::kMillisecond);

} // namespace
