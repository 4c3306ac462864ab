#include "cli/ModeModules.h"

#include "platform/ExitStatus.h"
#include "platform/ProgramFile.h"
#include "res/StringTable.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include <dlfcn.h>

#ifndef QUILLET_MODULE_DIR
#error "QUILLET_MODULE_DIR names the modules' folder, relative to the program's"
#endif

namespace {

const char* FileName(ModeModule module)
{
    switch (module) {
    case ModeModule::Export: return "quillet-export.so";
    case ModeModule::Window: return "quillet-window.so";
    }
    return "";
}

// The module's path, from the program's own file.
std::filesystem::path ModulePath(ModeModule module)
{
    const std::filesystem::path program = ProgramFile();
    if (program.empty())
        return {};
    return (program.parent_path() / QUILLET_MODULE_DIR / FileName(module)).lexically_normal();
}

// Both modules draw text, and before the first text can be measured the system's font
// configuration must be read: about as long as loading the rest of the module takes. The
// font library the toolkit links is loaded first, by its name (it stays loaded, and the
// module's toolkit finds it so); its configuration is read on a thread of its own while
// the module loads, and is over before the module runs (the toolkit's own call then finds
// it done).
class FontConfigurationReader
{
public:
    FontConfigurationReader()
    {
#ifdef QUILLET_FONTCONFIG_LIBRARY
        void* library = ::dlopen(QUILLET_FONTCONFIG_LIBRARY, RTLD_NOW | RTLD_LOCAL);
        using Init = int (*)();
        const auto init = library != nullptr ? reinterpret_cast<Init>(::dlsym(library, "FcInit")) : nullptr;
        if (init == nullptr)
            return;
        try {
            thread_ = std::thread(init);
        } catch (const std::exception&) {
            // Without a thread the toolkit reads the configuration itself.
        }
#endif
    }
    FontConfigurationReader(const FontConfigurationReader&) = delete;
    FontConfigurationReader& operator=(const FontConfigurationReader&) = delete;
    ~FontConfigurationReader() { Wait(); }

    void Wait()
    {
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::thread thread_;
};

void SayOnStandardError(const QString& message)
{
    std::fprintf(stderr, "quillet: %s\n", message.toLocal8Bit().constData());
}

} // namespace

int RunInModule(ModeModule module, const QStringList& arguments, int& qtArgc, char** qtArgv)
{
    const std::filesystem::path path = ModulePath(module);
    if (path.empty()) {
        SayOnStandardError(LoadResString(Ids::kCliNoProgramFile));
        return kExitUnusable;
    }
    FontConfigurationReader fonts;
    // Never unloaded: the toolkit it brings keeps running until the process ends.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    fonts.Wait();
    if (handle == nullptr) {
        SayOnStandardError(LoadResString(Ids::kCliModuleNotLoaded)
                               .arg(QString::fromLocal8Bit(path.c_str()), QString::fromLocal8Bit(::dlerror())));
        return kExitUnusable;
    }
    const auto entry = reinterpret_cast<ModeModuleEntry>(::dlsym(handle, kModeModuleEntry));
    if (entry == nullptr) {
        SayOnStandardError(LoadResString(Ids::kCliModuleNoEntry)
                               .arg(QString::fromLocal8Bit(path.c_str()), QString::fromLatin1(kModeModuleEntry)));
        return kExitUnusable;
    }
    return entry(arguments, qtArgc, qtArgv);
}
