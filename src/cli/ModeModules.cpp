/*
 * Finds a mode's shared library from the program's own location, loads it and passes control to
 * its entry function, whose result becomes the exit status. Each failure before that call is
 * reported on standard error and ends in kExitUnusable.
 */
#include "cli/ModeModules.h"

#include "platform/ExitStatus.h"
#include "platform/ProgramFile.h"
#include "res/StringTable.h"

#include <cstdio>
#include <filesystem>
#include <string>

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
    // The ".." parts are folded by text alone, without following links: /usr/bin/quillet with a
    // folder of ../lib/quillet gives /usr/lib/quillet/quillet-export.so.
    return (program.parent_path() / QUILLET_MODULE_DIR / FileName(module)).lexically_normal();
}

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
    // Never unloaded: the toolkit it brings keeps running until the process ends.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW resolves the module's functions at load time, so a missing one is reported here and
    // not in the middle of a run.
    if (handle == nullptr) {
        SayOnStandardError(LoadResString(Ids::kCliModuleNotLoaded)
                               .arg(QString::fromLocal8Bit(path.c_str()), QString::fromLocal8Bit(::dlerror())));
        return kExitUnusable;
    }
    // The lookup is by exact name and the cast checks nothing: a module must export this name
    // unmangled, with the signature of ModeModuleEntry.
    const auto entry = reinterpret_cast<ModeModuleEntry>(::dlsym(handle, kModeModuleEntry));
    if (entry == nullptr) {
        SayOnStandardError(LoadResString(Ids::kCliModuleNoEntry)
                               .arg(QString::fromLocal8Bit(path.c_str()), QString::fromLatin1(kModeModuleEntry)));
        return kExitUnusable;
    }
    return entry(arguments, qtArgc, qtArgv);
}
