#pragma once
// Fixtures of the outside-world interface's tests: a RAM disk on a fresh
// drive root (where "owi.ffg" lives), a writer that takes everything, one
// that can be told to refuse, and the firmware clock set and put back.
#include "Bss/Bss_Bio/BSS_BIO_Reader.h"
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cpi/CPI_ResultCodes.h"
#include "TestSupport.h"

#include <filesystem>
#include <string>
#include <vector>

namespace OWI::TEST {

class RamDiskT {
public:
    RamDiskT()
    {
        BSS::TSK::TEST::ensureTaskManager();
        BSS::HAL::PathMapC::setRootPath(m_dir.slashed().c_str());
        std::filesystem::create_directories(systemDir());
    }
    ~RamDiskT() { BSS::HAL::PathMapC::setRootPath(""); }
    RamDiskT(const RamDiskT&) = delete;
    RamDiskT& operator=(const RamDiskT&) = delete;

    std::string systemDir() const { return std::string(BSS::HAL::PathMapC::getRamDiskPath()) + "System/"; }

private:
    TestSupport::TempDir m_dir;
};

// A port's writer that takes every byte and keeps none.
class NullWriterC : public BSS::BIO::WriterC {
public:
    long write(const unsigned char*, unsigned short length) override { return length; }
    void discardWr() override {}
};

// Keeps what is written; answers a port failure while `failing`.
class KeepingWriterC : public BSS::BIO::WriterC {
public:
    long write(const unsigned char* data, unsigned short length) override
    {
        if (failing) {
            return CPI::RC_NOTOK;
        }
        written.insert(written.end(), data, data + length);
        return CPI::RC_OK;
    }
    void discardWr() override {}
    std::vector<unsigned char> written;
    bool failing = false;
};

// A port reader that counts the consumers attached to it; delivers nothing.
class NullReaderC : public BSS::BIO::ReaderC {
public:
    void attach(BSS::BIO::ReadConsumerC*) override { ++attached; }
    void detach(BSS::BIO::ReadConsumerC*) override { --attached; }
    void detachWhileInCallback(BSS::BIO::ReadConsumerC*) override { --attached; }
    bool isActive() override { return true; }
    void discardRd() override {}
    int attached = 0;

protected:
    void updateReadLimits(short, const unsigned char (*)[32], bool) override {}
    void openR() override {}
    void closeR() override {}
};

// Sets the firmware clock for the scope; the host clock is never touched.
class ClockT {
public:
    ClockT(unsigned short week, unsigned long ms) { BSS::TIM::GpsC(week, ms).makeToCurrentTime(); }
    ~ClockT() { BSS::TIM::GpsC::c_llSysTimeOffset = 0; }
    ClockT(const ClockT&) = delete;
    ClockT& operator=(const ClockT&) = delete;
};

} // namespace OWI::TEST
