#pragma once
// A folder where a new file runs out of room after `room` bytes, for the tests of a full
// disk: a tmpfs with that room (and a page more for a small file kept there) mounted for the
// test where the system lets it (as root), else an ordinary folder whose writers get a
// file-size limit of `room` with SIGXFSZ ignored, so that the write past it fails (EFBIG) as
// a full disk's does (ENOSPC) instead of killing them. Either way the writing runs in a child
// process, which the limit applies to.

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// The exit status of a forked child, or -1 when it did not exit by itself.
inline int WaitForChild(pid_t child)
{
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Runs `program` with `arguments` as a process of its own, calling `inChild` in it first;
// its exit status, or -1 when it did not exit by itself.
inline int RunProgramAsProcess(const std::string& program, const std::vector<std::string>& arguments,
                               const std::function<void()>& inChild = {})
{
    std::vector<std::string> words{program};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t child = ::fork();
    if (child == 0) {
        if (inChild)
            inChild();
        ::execv(program.c_str(), argv.data());
        std::_Exit(127);
    }
    return WaitForChild(child);
}

class SmallDisk
{
public:
    explicit SmallDisk(std::size_t room) : room_(room)
    {
        char name[] = "/tmp/quillet_small_disk_XXXXXX";
        if (::mkdtemp(name) == nullptr)
            return;
        folder_ = name;
        // One page more for the small file a test keeps there.
        const std::string options = "size=" + std::to_string(room + 4096);
        mounted_ = ::mount("tmpfs", folder_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) == 0;
    }

    ~SmallDisk()
    {
        if (mounted_)
            ::umount2(folder_.c_str(), MNT_DETACH);
        std::error_code ec;
        if (!folder_.empty())
            std::filesystem::remove_all(folder_, ec);
    }

    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool Usable() const { return !folder_.empty(); }
    bool Mounted() const { return mounted_; }
    const std::filesystem::path& Folder() const { return folder_; }

    // Runs `write` in a child process on this disk; its exit status, or -1 when it did not
    // exit by itself.
    int RunInChild(const std::function<int()>& write) const
    {
        const pid_t child = ::fork();
        if (child == 0) {
            LimitThisProcess();
            std::_Exit(write());
        }
        return WaitForChild(child);
    }

    // Runs `program` with `arguments` as its own process on this disk.
    int RunProgram(const std::string& program, const std::vector<std::string>& arguments) const
    {
        return RunProgramAsProcess(program, arguments, [this] { LimitThisProcess(); });
    }

private:
    void LimitThisProcess() const
    {
        if (mounted_)
            return;
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{room_, room_};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }

    std::size_t room_;
    std::filesystem::path folder_;
    bool mounted_ = false;
};
