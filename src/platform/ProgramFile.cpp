#include "platform/ProgramFile.h"

#include <system_error>

std::filesystem::path ProgramFile()
{
    std::error_code ec;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return {};
    return program;
}
