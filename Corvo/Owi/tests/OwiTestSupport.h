#pragma once
// Fixtures of the outside-world interface's tests: a RAM disk on a fresh
// drive root (where "owi.ffg" lives), a writer that takes everything, one
// that can be told to refuse, the firmware clock set and put back, and
// requests as the decoders hand them over.
#include "Bss/Bss_Bio/BSS_BIO_Reader.h"
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Bss/Bss_Hal/BSS_HAL_PathMap.h"
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/OWI_Types.h"
#include "TestSupport.h"
#include "os/Clock.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <limits>
#include <stdexcept>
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

// Keeps what is written; answers a port failure while `failing`, and for
// the one write numbered `refusedWrite` (writes are counted from 0), so that
// a line can refuse part way through an answer of several frames.
class KeepingWriterC : public BSS::BIO::WriterC {
public:
    static constexpr std::size_t NO_WRITE = std::numeric_limits<std::size_t>::max();

    long write(const unsigned char* data, unsigned short length) override
    {
        const bool refused = writes++ == refusedWrite;
        if (failing || refused) {
            return CPI::RC_NOTOK;
        }
        written.insert(written.end(), data, data + length);
        return CPI::RC_OK;
    }
    void discardWr() override {}
    std::vector<unsigned char> written;
    bool failing = false;
    std::size_t refusedWrite = NO_WRITE;
    std::size_t writes = 0;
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

// Sets the firmware clock for the scope and holds the host clock meanwhile
// (OS::UtcClockHoldC): the firmware clock moves only when the test sets it.
class ClockT {
public:
    ClockT(unsigned short week, unsigned long ms) { BSS::TIM::GpsC(week, ms).makeToCurrentTime(); }
    ~ClockT() { BSS::TIM::GpsC::c_llSysTimeOffset = 0; }
    ClockT(const ClockT&) = delete;
    ClockT& operator=(const ClockT&) = delete;

private:
    const OS::UtcClockHoldC m_hold; // made before the clock is set
};

// Text into a record's field of N bytes, cut to leave room for its 0.
template <std::size_t N>
void copyField(char (&field)[N], const char* text)
{
    const std::size_t length = std::min(std::strlen(text), N - 1);
    std::memcpy(field, text, length);
    field[length] = '\0';
}

// A message request built up field by field, for example the binary
// one-shot request 250/2 with the byte 3:
// MsgRequestBuilderC(250, 2).binary().rate(RATE_ONCE).u8(3).
// Fields not named keep the record's defaults (text form, rate 0, no code,
// no port mask, no parameters).
class MsgRequestBuilderC {
public:
    explicit MsgRequestBuilderC(unsigned char msgClass, unsigned char subClass = 0)
    {
        m_request.msgClass = msgClass;
        m_request.subClass = subClass;
    }
    MsgRequestBuilderC& binary(bool binary = true)
    {
        m_request.binary = binary ? 1 : 0;
        return *this;
    }
    // Three letters: the request of class 0, or the name a text request
    // carries.
    MsgRequestBuilderC& code(const char* code)
    {
        copyField(m_request.code, code);
        return *this;
    }
    MsgRequestBuilderC& ports(unsigned char mask)
    {
        m_request.portMask = mask;
        return *this;
    }
    MsgRequestBuilderC& rate(unsigned char rate)
    {
        m_request.rate = rate;
        return *this;
    }
    MsgRequestBuilderC& u8(uint8_t value)
    {
        next(PARAM_U8).value.u8 = value;
        return *this;
    }
    MsgRequestBuilderC& u32(uint32_t value)
    {
        next(PARAM_U32).value.u32 = value;
        return *this;
    }
    MsgRequestBuilderC& text(const char* value)
    {
        copyField(next(PARAM_TEXT).value.text, value);
        return *this;
    }
    MsgRequestBuilderC& param(const RequestParamT& param)
    {
        next(param.type) = param;
        return *this;
    }
    operator const MsgRequestT&() const { return m_request; }

private:
    // A request holds MAX_REQUEST_PARAMS parameters: one more is a fault of
    // the test, not a request the decoders could hand over.
    RequestParamT& next(unsigned char type)
    {
        if (m_request.paramCount >= MAX_REQUEST_PARAMS) {
            throw std::length_error("a request holds at most " + std::to_string(MAX_REQUEST_PARAMS) + " parameters");
        }
        RequestParamT& param = m_request.params[m_request.paramCount++];
        param.type = type;
        return param;
    }

    MsgRequestT m_request;
};

// An NMEA sentence request: the sentence's name and number, its rate and,
// where it matters, the ports it addresses.
inline NmeaRequestT nmeaRequest(const char* name, unsigned char sentence, unsigned char rate,
                                unsigned char portMask = 0)
{
    NmeaRequestT request;
    copyField(request.code, name);
    request.sentence = sentence;
    request.rate = rate;
    request.portMask = portMask;
    return request;
}

} // namespace OWI::TEST
