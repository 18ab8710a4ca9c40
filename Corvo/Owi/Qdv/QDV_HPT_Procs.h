#pragma once
// The readers of the hidden-point devices' output, one per protocol, each
// handing its measurements to the store as hidden-point readings.
#include "Bss/Bss_Bio/BSS_BIO_ReadConsumer.h"
#include "Bss/Bss_Bio/BSS_BIO_Reader.h"
#include "Bss/Bss_Bio/BSS_BIO_XferProc.h"
#include "Owi/Nmea/OWI_NMEA_Consumer.h"
#include "Owi/Nmea/OWI_NMEA_Decoder.h"
#include "Owi/Qdv/QDV_ReadingSink.h"

#include <atomic>
#include <string_view>

namespace QDV::HPT {

// Collects what the port hands over in a 128-byte buffer: the port may hand
// at most the room left (at least 1 byte) and hands what it has at once on
// the trigger byte. A chunk that does not fit empties the buffer first and
// is cut to its size.
class BufferedProcC : public BSS::BIO::ReadConsumerC {
public:
    static constexpr unsigned short BUFFER_SIZE = 128;

    explicit BufferedProcC(unsigned char trigger);

    void procReadData(const unsigned char* data, unsigned short length) override;

protected:
    // Looks at the buffer after each append; `overflowed` when the buffer
    // was emptied to take the chunk.
    virtual void process(bool overflowed) = 0;

    std::string_view held() const { return {m_buffer, m_fill}; }
    void empty() { dropFront(m_fill); }
    // Drops the first `count` bytes and moves the rest to the front.
    void dropFront(std::size_t count);

private:
    void updateLimits();

    char m_buffer[BUFFER_SIZE] = {};
    unsigned short m_fill = 0;
};

// The laser distance meter: 16-character data words ended by CR LF, and
// answers that start with '@' ("@Ennn" CR for an error).
class LaskoProcC : public BufferedProcC {
public:
    LaskoProcC(unsigned short key, DeviceDataControllerC* store);

protected:
    void process(bool overflowed) override;

private:
    // Moves the buffer so that a word can end at its last blank.
    void resynchronise(std::size_t wordSpan);
    void takeWord(const char* word);

    ReadingSinkC m_sink;
};

// Catches the distance meter's answer to a measurement request.
class LaskoCmdProcC final : public BSS::BIO::XferProcC<BufferedProcC, BSS::BIO::ReaderC> {
public:
    // Listens on `reader` from here on.
    explicit LaskoCmdProcC(BSS::BIO::ReaderC* reader);
    // Leaves the reader before anything of this object is torn down: the
    // port's reader task may be handing it an answer right now (one that
    // came after the wait timed out), and the detach waits for that.
    ~LaskoCmdProcC() override;
    long getVerdict() const { return m_verdict; }

protected:
    void process(bool overflowed) override;

private:
    std::atomic<long> m_verdict;
};

// The laser binocular: records of a letter, six characters, two hex digits
// of checksum and CR; a measurement is a distance, an azimuth and an
// elevation record, a device error one record of 'C', 'M' or 'R'.
class VectorProcC : public BufferedProcC {
public:
    static constexpr std::size_t RECORD = 10;
    static constexpr std::size_t GROUP = 3 * RECORD;

    VectorProcC(unsigned short key, DeviceDataControllerC* store);

protected:
    void process(bool overflowed) override;

private:
    ReadingSinkC m_sink;
};

// Laser range finders that speak text sentences: `kind` 2 takes "PMDLA"
// with form "HV", 3 "PLTIT" with "HV", 4 any sentence with forms "HV",
// "HD", "AZ" and "SD".
class LaserProcC : public OWI::NMEA::ConsumerC, public OWI::NMEA::DecoderC {
public:
    LaserProcC(unsigned short key, unsigned short kind, DeviceDataControllerC* store);
    ~LaserProcC() override;

    void procSentence(const char* sentence, unsigned short length) override;
    void procBadSentence(const char* sentence) override;

private:
    unsigned short m_kind;
    ReadingSinkC m_sink;
};

} // namespace QDV::HPT
