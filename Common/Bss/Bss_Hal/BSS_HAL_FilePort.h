#pragma once
// A port on a file: a replay port delivers the file's bytes and then the
// bytes appended to it later; an output-only port appends what is written.
#include "Bss/Bss_Hal/BSS_HAL_ExtSioPort.h"

#include <atomic>
#include <cstddef>
#include <memory>
#include <string>

namespace BSS::HAL {

// Reads the file and follows its growth: at the end of the file it waits
// until the file is written to, or for the growth wait (RETRY_MS unless
// set), after which it looks again.
class FileSioSimC : public SioSimDriverC {
public:
    static constexpr long RETRY_MS = 550;
    FileSioSimC(const std::string& name, unsigned char taskId);
    ~FileSioSimC() override;

    // The longest wait at the end of the file for a write to it, from the
    // next wait on. A stop of the reading loop waits for it too.
    void setGrowthWaitMs(long milliseconds) { m_growthWaitMs = milliseconds; }

protected:
    void main() override;
    void openClose(int open) override;

private:
    // Waits at the end of the file for a write to it (or the growth wait).
    void waitForGrowth();

    // Bytes taken from the file by one read.
    static constexpr std::size_t READ_BLOCK = 4096;

    int m_fd = -1;
    // Tells of writes to the file; kept for the driver's life, so that the
    // reading loop never waits on a descriptor closed under it. -1 when the
    // host gives none (the loop then looks again after the growth wait).
    int m_writes = -1;
    // The watch on the open file, -1 for none.
    int m_watch = -1;
    std::atomic<long> m_growthWaitMs{RETRY_MS};
};

class FilePortC : public ExtSioPortC {
public:
    static constexpr unsigned char OUTPUT_ONLY_TASK = 255;

    // Output only: the file is appended to, or created.
    explicit FilePortC(const char* name);
    // Replay: the file driver task starts at once.
    FilePortC(const char* name, unsigned char taskId);
    ~FilePortC() override;

    [[nodiscard]] long write(const unsigned char* data, unsigned short length) override;
    void showStatistics();
    FileSioSimC* getDriverTask() { return m_driver.get(); }

protected:
    [[nodiscard]] long openInternal() override;
    [[nodiscard]] long closeInternal() override;

private:
    std::string m_name;
    std::unique_ptr<FileSioSimC> m_driver;
    int m_fd = -1;
};

} // namespace BSS::HAL
