// fielddayfeed: the recordings of a field day for the simulator, made at
// run time from the public baseline (scripts/field-day runs it).
//
//   fielddayfeed prepare ROOT CARD DATA PORT LOGIN MOUNTPOINT
//     makes the drives below ROOT and CARD ready (FieldDayFolder.h): the
//     receiver logs in at the NTRIP caster on 127.0.0.1:PORT with the
//     "user:password" line of the file LOGIN, mount point MOUNTPOINT.
//   fielddayfeed feed ROOT CARD DATA EPOCH_MS
//     waits until the firmware opens the replay log, then every EPOCH_MS
//     milliseconds appends the next rover epoch to the log and, a quarter
//     of that later, writes the base's RTCM 3 of the same epoch to standard
//     output (the caster's input). The two go out together, so the rover
//     hears each base epoch beside its own whatever the pace. After the
//     last epoch it waits to be ended.
//
// DATA is the folder of the recordings (gnss/30400920.05o and the others).
// Exits with 1 and one line on standard error when something is missing.
#include "FieldDayFolder.h"
#include "FieldDayRecording.h"

#include <sys/inotify.h>
#include <sys/prctl.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

namespace {

int fail(const std::string& line)
{
    std::fprintf(stderr, "fielddayfeed: %s\n", line.c_str());
    return 1;
}

bool readLogin(const char* path, FieldDay::CasterT& caster)
{
    std::ifstream in(path);
    std::string line;
    if (!std::getline(in, line)) {
        return false;
    }
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == line.size()) {
        return false;
    }
    caster.user = line.substr(0, colon);
    caster.password = line.substr(colon + 1);
    return true;
}

bool parseNumber(const char* text, unsigned long limit, unsigned long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtoul(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && value > 0 && value <= limit;
}

bool writeAll(int fd, const FieldDay::BytesT& bytes)
{
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// Blocks until something opens `path` (the firmware's replay at switch-on).
bool awaitOpen(const std::filesystem::path& path)
{
    const int watch = ::inotify_init1(IN_CLOEXEC);
    if (watch < 0 || ::inotify_add_watch(watch, path.c_str(), IN_OPEN) < 0) {
        return false;
    }
    alignas(inotify_event) char event[sizeof(inotify_event) + 256];
    ssize_t n = 0;
    do {
        n = ::read(watch, event, sizeof event);
    } while (n < 0 && errno == EINTR);
    ::close(watch);
    return n > 0;
}

int prepare(char** argv)
{
    const std::filesystem::path data = argv[4];
    if (const std::string missing = FieldDay::missingRecording(data); !missing.empty()) {
        return fail("the recordings are not there: " + missing);
    }
    FieldDay::RecordingC recording;
    if (!recording.load(data)) {
        return fail("the recordings in " + data.string() + " hold no epoch");
    }
    FieldDay::CasterT caster;
    unsigned long port = 0;
    if (!parseNumber(argv[5], 65535, port)) {
        return fail(std::string("not a port: ") + argv[5]);
    }
    caster.port = static_cast<uint16_t>(port);
    if (!readLogin(argv[6], caster)) {
        return fail(std::string("no user:password line in ") + argv[6]);
    }
    caster.mountPoint = argv[7];
    std::string error;
    const FieldDay::FolderC folder(argv[2], argv[3]);
    return folder.prepare(caster, recording, error) ? 0 : fail(error);
}

int feed(char** argv)
{
    const std::filesystem::path data = argv[4];
    FieldDay::RecordingC recording;
    if (!recording.load(data)) {
        return fail("the recordings are not there: " + FieldDay::missingRecording(data));
    }
    unsigned long epochMs = 0;
    if (!parseNumber(argv[5], 30000, epochMs)) {
        return fail(std::string("not an epoch interval of 1 to 30000 ms: ") + argv[5]);
    }
    // Ends with the script that started it, however that ends.
    (void)::prctl(PR_SET_PDEATHSIG, SIGTERM);
    const FieldDay::FolderC folder(argv[2], argv[3]);
    const std::filesystem::path log = folder.logPath();
    // Opened before the watch: only the firmware's opening is awaited.
    const int out = ::open(log.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (out < 0) {
        return fail("cannot open " + log.string() + ": " + std::strerror(errno));
    }
    if (!awaitOpen(log)) {
        return fail("cannot watch " + log.string() + ": " + std::strerror(errno));
    }
    const auto interval = std::chrono::milliseconds(epochMs);
    // The orbits of the log's ephemerides are fitted before the first epoch.
    std::this_thread::sleep_for(interval);
    for (std::size_t k = 0; k < recording.epochs(); ++k) {
        const auto next = std::chrono::steady_clock::now() + interval;
        if (!writeAll(out, recording.roverEpoch(k))) {
            return fail("cannot append to " + log.string() + ": " + std::strerror(errno));
        }
        std::this_thread::sleep_for(interval / 4);
        if (!writeAll(STDOUT_FILENO, recording.baseEpoch(k))) {
            return fail(std::string("the caster's input is gone: ") + std::strerror(errno));
        }
        std::this_thread::sleep_until(next);
    }
    std::fprintf(stderr, "fielddayfeed: the recording ends after %zu epochs\n", recording.epochs());
    for (;;) {
        ::pause();
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 8 && std::strcmp(argv[1], "prepare") == 0) {
        return prepare(argv);
    }
    if (argc == 6 && std::strcmp(argv[1], "feed") == 0) {
        return feed(argv);
    }
    std::fprintf(stderr, "usage: fielddayfeed prepare ROOT CARD DATA PORT LOGIN MOUNTPOINT\n"
                         "       fielddayfeed feed ROOT CARD DATA EPOCH_MS\n");
    return 2;
}
