#include "os/Process.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

namespace OS {

namespace {

struct ProcessStat {
    bool read = false;
    char state = 0;
    std::uint64_t startTime = 0;
};

// The state (field 3) and start time (field 22) of /proc/<pid>/stat. The
// command name (field 2) may hold spaces and parentheses: the fields after
// it are counted from its last ')'.
ProcessStat statOf(std::int32_t pid)
{
    ProcessStat stat;
    std::FILE* file = std::fopen(("/proc/" + std::to_string(pid) + "/stat").c_str(), "re");
    if (file == nullptr) {
        return stat;
    }
    char line[1024];
    const std::size_t length = std::fread(line, 1, sizeof line - 1, file);
    std::fclose(file);
    line[length] = 0;
    const char* afterName = std::strrchr(line, ')');
    if (afterName == nullptr) {
        return stat;
    }
    unsigned long long start = 0;
    // state, then fields 4..21 skipped, then the start time
    if (std::sscanf(afterName + 1,
                    " %c %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %*s %llu",
                    &stat.state, &start) == 2) {
        stat.read = true;
        stat.startTime = start;
    }
    return stat;
}

}  // namespace

ProcessIdentity currentProcess()
{
    ProcessIdentity self;
    self.pid = std::int32_t(getpid());
    self.startTime = statOf(self.pid).startTime;
    return self;
}

bool processAlive(std::int32_t pid)
{
    return processAlive(ProcessIdentity{.pid = pid});
}

// One read of the process's stat answers both questions: is it running (not
// a zombie), and is it still the process that was recorded (a pid reused by
// a later process starts at another time).
bool processAlive(const ProcessIdentity& process)
{
    if (process.pid <= 0 || (kill(pid_t(process.pid), 0) != 0 && errno == ESRCH)) {
        return false;
    }
    const ProcessStat stat = statOf(process.pid);
    if (!stat.read) {
        return true;
    }
    if (stat.state == 'Z' || stat.state == 'X') {
        return false;
    }
    return process.startTime == 0 || stat.startTime == 0 || stat.startTime == process.startTime;
}

}  // namespace OS
