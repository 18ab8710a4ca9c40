#pragma once
// The far ends of a replay run of the receiver (ReplayLog.h) that the tests
// of the firmware and of the survey base share: the position engine of the
// running firmware, the base's RTCM 3 as the replayed log carries it, and
// the GGA sentences of an NMEA port on a pseudo-terminal, matched to the
// replayed epochs by their UTC time.
#include "Qmn/tests/ReplayLog.h"

#include "Cio/Cio_Qx2/tests/CIO_QX2_TestFrame.h"
#include "Cmn/CMN_CommonSystem.h"
#include "Owi/OWI_Types.h"
#include "Pos/Pos_Ctl/POS_PositionEngine.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

namespace QMN::TEST {

// The GPS - UTC offset of the recordings' day.
inline constexpr int LEAP_SECONDS = 13;
inline constexpr unsigned char GGA_SENTENCE = 5;

// The position engine of the running firmware: a child of the system root.
inline POS::PositionEngineC* firmwarePositionEngine()
{
    CMN::CommonSystemC* root = CMN::CommonSystemC::c_poInstance;
    for (BSS::TSK::SysComponentC* c = root != nullptr ? root->getFirst() : nullptr; c != nullptr;
         c = root->getNext(c)) {
        if (auto* engine = dynamic_cast<POS::PositionEngineC*>(c)) {
            return engine;
        }
    }
    return nullptr;
}

// The NMEA port's far end: the sentences read so far, whole lines only.
class NmeaLineC {
public:
    explicit NmeaLineC(TestSupport::PtyPair& pty) : m_pty(pty) {}

    // Reads until a GGA of the UTC time `hhmmss` has come (false when none
    // came within the bound).
    bool readUntilGga(const std::string& hhmmss)
    {
        const auto deadline = std::chrono::steady_clock::now() + TestSupport::HANG_BOUND;
        while (!hasGga(hhmmss)) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            const std::vector<std::uint8_t> bytes = m_pty.read(4096, 100);
            m_pending.append(bytes.begin(), bytes.end());
            for (size_t end; (end = m_pending.find("\r\n")) != std::string::npos;) {
                const std::string line = m_pending.substr(0, end + 2);
                m_pending.erase(0, end + 2);
                // The request's binary acknowledgement shares the line.
                const size_t start = line.find('$');
                if (start != std::string::npos && line.compare(start + 3, 4, "GGA,") == 0) {
                    m_gga.push_back(line.substr(start));
                }
            }
        }
        return true;
    }
    const std::vector<std::string>& gga() const { return m_gga; }

private:
    bool hasGga(const std::string& hhmmss) const
    {
        for (const std::string& s : m_gga) {
            if (s.compare(7, hhmmss.size(), hhmmss) == 0) {
                return true;
            }
        }
        return false;
    }

    TestSupport::PtyPair& m_pty;
    std::string m_pending;
    std::vector<std::string> m_gga;
};

inline std::string utcHhmmss(const BSS::TIM::GpsC& time)
{
    const long day = (static_cast<long>(time.getMilliseconds() / 1000) - LEAP_SECONDS + 86400) % 86400;
    char text[8];
    std::snprintf(text, sizeof text, "%02ld%02ld%02ld", day / 3600, day / 60 % 60, day % 60);
    return text;
}

// The RTCM 3 messages of a stream as the log keeps what came in on a
// correction port: each message's payload in a frame 0xC3 of its own.
inline BytesT replayedRtcm3(const BytesT& stream)
{
    BytesT frames;
    for (size_t at = 0; at + 6 <= stream.size();) {
        const size_t length = (stream[at + 1] & 0x03u) << 8 | stream[at + 2];
        EXPECT_EQ(stream[at], 0xD3) << "at " << at;
        if (stream[at] != 0xD3 || at + length + 6 > stream.size()) {
            break;
        }
        CIO::QX2::TEST::BodyC body;
        body.u8(static_cast<unsigned>(length >> 8)).u8(length & 0xFF);
        for (size_t i = 0; i < length; ++i) {
            body.u8(stream[at + 3 + i]);
        }
        append(frames, body.frame(0xC3));
        at += length + 6;
    }
    return frames;
}

// Asks for GGA on every new position on the NMEA port itself; true once the
// receiver has acknowledged it.
inline bool requestGgaOnNewData(TestSupport::PtyPair& nmea)
{
    nmea.write(std::span<const std::uint8_t>(CIO::QX2::TEST::qx2Frame(146, -1, {0, OWI::RATE_ON_NEW_DATA, GGA_SENTENCE})));
    const BytesT acknowledged = CIO::QX2::TEST::qx2Frame(252, -1, {146, 0, 0});
    const std::vector<std::uint8_t> answer = nmea.read(acknowledged.size(), TestSupport::HANG_BOUND_MS);
    return BytesT(answer.begin(), answer.end()) == acknowledged;
}

} // namespace QMN::TEST
