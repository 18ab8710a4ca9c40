#include "Bss/Bss_Hal/BSS_HAL_FilePort.h"

#include "Bss/Bss_Hal/BSS_HAL_ReaderTask.h"
#include "Cpi/CPI_ResultCodes.h"

#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace BSS::HAL {

using BSS::TSK::GuardC;
using CPI::RC_OK;

FileSioSimC::FileSioSimC(const std::string& name, unsigned char taskId)
    : SioSimDriverC(name, taskId), m_writes(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
}

FileSioSimC::~FileSioSimC()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    if (m_writes >= 0) {
        ::close(m_writes);
    }
}

void FileSioSimC::openClose(int open)
{
    std::lock_guard lock(m_driverMutex);
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
    }
    if (m_watch >= 0) {
        // Fails only when the file is gone, which took its watch with it.
        (void)::inotify_rm_watch(m_writes, m_watch);
        m_watch = -1;
    }
    if (open) {
        m_fd = ::open(m_name.c_str(), O_RDONLY | O_CLOEXEC);
        // The file opened now is the one watched (a watch that fails
        // leaves the loop looking again after the growth wait).
        if (m_fd >= 0 && m_writes >= 0) {
            m_watch = ::inotify_add_watch(m_writes, m_name.c_str(), IN_MODIFY);
        }
    }
}

void FileSioSimC::waitForGrowth()
{
    const long bound = m_growthWaitMs;
    if (m_writes < 0) {
        delay(bound);
        return;
    }
    pollfd writes{m_writes, POLLIN, 0};
    if (::poll(&writes, 1, static_cast<int>(bound)) > 0) {
        // The writes told of so far; the next read looks at all of them.
        alignas(inotify_event) char events[4096];
        while (::read(m_writes, events, sizeof events) > 0) {
        }
    }
}

void FileSioSimC::main()
{
    unsigned char block[READ_BLOCK];
    std::size_t next = 0;
    std::size_t count = 0;
    int fd = -1;
    while (!stopping()) {
        if (next == count) {
            {
                std::lock_guard lock(m_driverMutex);
                fd = m_fd;
            }
            const ssize_t got = fd < 0 ? -1 : ::read(fd, block, sizeof block);
            if (got <= 0) {
                // End of the file (or not open): what is held goes out, and
                // reading goes on from here once more bytes are appended.
                announceHeld();
                waitForGrowth();
                continue;
            }
            next = 0;
            count = static_cast<std::size_t>(got);
        }
        // A byte not stored (a stop found no room for it, or the region went
        // while it waited) stays with the bytes not stored: tried again, or
        // after a stop left to the file.
        if (storeByte(block[next], RETRY_MS, true)) {
            ++next;
        }
    }
    // The bytes read but not stored are left to the file for the next start.
    if (next < count) {
        std::lock_guard lock(m_driverMutex);
        if (m_fd == fd) {
            (void)::lseek(fd, -static_cast<off_t>(count - next), SEEK_CUR); // fails only on a file opened since
        }
    }
}

FilePortC::FilePortC(const char* name) : m_name(name), m_driver(std::make_unique<FileSioSimC>(name, OUTPUT_ONLY_TASK))
{
    m_fd = ::open(name, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    sys_sio_ext_drv_funcs table;
    m_driver->getExtSioFuncs(&table);
    const long rc = init(&table);
    if (rc != RC_OK) {
        throw PortAllocExceptionC(rc);
    }
}

FilePortC::FilePortC(const char* name, unsigned char taskId)
    : m_name(name), m_driver(std::make_unique<FileSioSimC>(name, taskId))
{
    sys_sio_ext_drv_funcs table;
    m_driver->getExtSioFuncs(&table);
    const long rc = init(&table);
    if (rc != RC_OK) {
        throw PortAllocExceptionC(rc);
    }
    m_driver->init(BSS::TSK::StartModeT{});
    m_driver->start(BSS::TSK::StartModeT{});
}

FilePortC::~FilePortC()
{
    (void)closeInternal(); // nobody is left to tell
    restoreCallbacks();
}

long FilePortC::openInternal()
{
    if (m_fd >= 0) {
        ::close(m_fd);
    }
    m_fd = ::open(m_name.c_str(), O_RDWR | O_CLOEXEC);
    if (m_fd < 0) {
        return RC_PORT_DEVICE;
    }
    if (m_driver->getTaskId() != OUTPUT_ONLY_TASK && !m_driver->isRunning()) {
        m_driver->start(BSS::TSK::StartModeT{});
    }
    return ExtSioPortC::openInternal();
}

long FilePortC::closeInternal()
{
    m_driver->stopReading();
    (void)ExtSioPortC::closeInternal(); // fails only without a driver, when there is nothing to close
    if (m_fd >= 0) {
        const int rc = ::close(m_fd);
        m_fd = -1;
        if (rc != 0) {
            return RC_PORT_DEVICE;
        }
    }
    return RC_OK;
}

long FilePortC::write(const unsigned char* data, unsigned short length)
{
    GuardC lock(m_portMutex);
    if (m_fd < 0 || ::write(m_fd, data, length) != static_cast<ssize_t>(length)) {
        return RC_PORT_DEVICE;
    }
    return RC_OK;
}

void FilePortC::showStatistics()
{
    unsigned long full = 0, queue = 0, size = 0, read = 0, discarded = 0;
    useReaderTask([&](ReaderTaskC& task) { task.getStatistics(&full, &queue, &size, &read, &discarded); });
    std::printf("Rx-Buffer full:      %lu\n", full);
    std::printf("Rx-Queue full:       %lu\n", queue);
    std::printf("Rx-SizeOverflow:     %lu\n", size);
    std::printf("Bytes Read:          %lu\n", read);
    std::printf("Rd-Bytes discarded:  %lu\n", discarded);
}

} // namespace BSS::HAL
