/*
 * Maps id names to open file descriptors in a fixed table and writes trace text to them. Adding or
 * removing a file changes the table under the mutex and moves issueCounter. Each log object caches
 * a descriptor with the counter value it was found at, and lookup searches the table again only
 * when the two differ. The mutex is recursive because addFile calls addOpenFile, and logWrite
 * calls lookup, with it already held.
 */
#include "Bss/Bss_Dbg/BSS_DBG_DbgLogMgr.h"

#include "Bss/Bss_Dbg/BSS_DBG_DbgLogFile.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <iterator>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace BSS::DBG {

namespace {

constexpr unsigned ID_CHARS = DbgLogFileC::ID_SIZE - 1;

struct RegistryT {
    char idNames[DbgLogMgrC::SLOTS][DbgLogFileC::ID_SIZE] = {};
    char fileNames[DbgLogMgrC::SLOTS][DbgLogMgrC::PATH_SIZE] = {};
    int32_t fileDescs[DbgLogMgrC::SLOTS] = {};
    bool initialized = false;
    // Every registration change moves it, so cached lookups go stale.
    std::atomic<uint32_t> issueCounter{0};
    // Guards the slots. Writes hold it too, so a file closed by removeFile
    // is never written through a descriptor the system has handed out again.
    std::recursive_mutex mutex;
};

RegistryT& registry()
{
    static RegistryT r;
    return r;
}

// The caller holds the mutex. The descriptors start out as 0, which is a valid descriptor, so they
// are set to -1 before a slot is used.
void initLocked(RegistryT& r)
{
    if (r.initialized) {
        return;
    }
    for (unsigned i = 0; i < DbgLogMgrC::SLOTS; ++i) {
        r.fileDescs[i] = -1;
        r.idNames[i][0] = '\0';
        r.fileNames[i][0] = '\0';
    }
    ++r.issueCounter;
    r.initialized = true;
}

// A write may take only part of the data, so the loop goes on from where it stopped; an error
// drops the rest.
void writeAll(int fd, const char* data, size_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, data, length);
        if (n <= 0) {
            return;
        }
        data += n;
        length -= static_cast<size_t>(n);
    }
}

} // namespace

void DbgLogMgrC::init()
{
    RegistryT& r = registry();
    std::lock_guard lock(r.mutex);
    initLocked(r);
}

void DbgLogMgrC::addFile(const char* id, const char* file)
{
    if (id == nullptr || file == nullptr) {
        return;
    }
    RegistryT& r = registry();
    std::lock_guard lock(r.mutex);
    initLocked(r);
    // No file is made for a name that would find no slot.
    if (std::none_of(std::begin(r.idNames), std::end(r.idNames), [](const char* name) { return name[0] == '\0'; })) {
        return;
    }
    char path[PATH_SIZE];
    if (file[0] == '/') {
        std::snprintf(path, PATH_SIZE, "%s", file);
    } else {
        std::snprintf(path, PATH_SIZE, "%sdbg/log/%s", BSS::HAL::PathMapC::getCFCardPath(), file);
    }
    addOpenFile(id, path, ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
}

void DbgLogMgrC::addOpenFile(const char* id, const char* file, int fd)
{
    if (fd < 0) {
        return;
    }
    if (id == nullptr || file == nullptr) {
        ::close(fd);
        return;
    }
    RegistryT& r = registry();
    std::lock_guard lock(r.mutex);
    initLocked(r);
    // An id added twice takes two slots; lookup and removeFile both stop at the lowest one.
    for (unsigned i = 0; i < SLOTS; ++i) {
        if (r.idNames[i][0] != '\0') {
            continue;
        }
        std::snprintf(r.fileNames[i], PATH_SIZE, "%s", file);
        std::strncpy(r.idNames[i], id, ID_CHARS);
        r.idNames[i][ID_CHARS] = '\0';
        r.fileDescs[i] = fd;
        ++r.issueCounter;
        return;
    }
    ::close(fd);
}

void DbgLogMgrC::removeFile(const char* id)
{
    if (id == nullptr) {
        return;
    }
    RegistryT& r = registry();
    std::lock_guard lock(r.mutex);
    initLocked(r);
    for (unsigned i = 0; i < SLOTS; ++i) {
        // Stored ids are cut to 15 characters, so only 15 are compared and a longer id still finds
        // its slot.
        if (r.idNames[i][0] != '\0' && std::strncmp(r.idNames[i], id, ID_CHARS) == 0) {
            ::close(r.fileDescs[i]);
            r.fileDescs[i] = -1;
            r.idNames[i][0] = '\0';
            r.fileNames[i][0] = '\0';
            break;
        }
    }
    ++r.issueCounter;
}

void DbgLogMgrC::cleanup()
{
    RegistryT& r = registry();
    std::lock_guard lock(r.mutex);
    if (!r.initialized) {
        return;
    }
    ++r.issueCounter;
    for (unsigned i = 0; i < SLOTS; ++i) {
        if (r.fileDescs[i] >= 0) {
            ::close(r.fileDescs[i]);
        }
        r.fileDescs[i] = -1;
        r.idNames[i][0] = '\0';
        r.fileNames[i][0] = '\0';
    }
    r.initialized = false;
    // A counter of 5 becomes 6 and then 4294967289, so a descriptor cached at 5 is looked up again
    // and not reused after its file was closed.
    r.issueCounter = ~r.issueCounter.load();
}

int32_t DbgLogMgrC::lookup(DbgLogFileC* log)
{
    RegistryT& r = registry();
    const uint32_t issue = r.issueCounter.load();
    // Before the registry is first set up both values are 0, and the cached -1 is returned without
    // taking the mutex.
    if (log->m_issue == issue) {
        return log->m_fd;
    }
    std::lock_guard lock(r.mutex);
    initLocked(r);
    int32_t fd = -1;
    for (unsigned i = 0; i < SLOTS; ++i) {
        if (r.idNames[i][0] != '\0' && std::strncmp(r.idNames[i], log->m_id, ID_CHARS) == 0) {
            fd = r.fileDescs[i];
            break;
        }
    }
    // The descriptor is stored before the issue, so a thread that finds the issue current without
    // the mutex does not read an older descriptor. The counter is loaded afresh because initLocked
    // or another thread may have moved it since the first load.
    log->m_fd = fd;
    log->m_issue = r.issueCounter.load();
    return fd;
}

bool DbgLogMgrC::isLogging(DbgLogFileC* log)
{
    return lookup(log) >= 0;
}

void DbgLogMgrC::logPrintf(DbgLogFileC* log, const char* format, va_list arguments)
{
    if (lookup(log) < 0) {
        return;
    }
    // Longer text is cut to 511 characters and the terminator.
    char text[TEXT_SIZE];
    std::vsnprintf(text, sizeof text, format, arguments);
    logWrite(log, text, static_cast<long>(std::strlen(text)));
}

void DbgLogMgrC::logWrite(DbgLogFileC* log, const char* data, long length)
{
    if (lookup(log) < 0 || data == nullptr || length <= 0) {
        return;
    }
    RegistryT& r = registry();
    std::lock_guard lock(r.mutex);
    // Look again under the lock: the file may have been removed meanwhile.
    const int32_t fd = lookup(log);
    if (fd >= 0) {
        writeAll(fd, data, static_cast<size_t>(length));
    }
}

} // namespace BSS::DBG
