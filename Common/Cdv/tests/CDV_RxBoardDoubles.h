#pragma once
// The far end of a receiver board's line for tests: a scripted board on a
// pseudo-terminal that answers the QX2 frames it receives, and the port's
// QX2 input decoded into receiver messages as the outside-world interface
// does it.
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"
#include "Cio/Cio_Qx2/CIO_QX2_QX2Consumer.h"
#include "Cio/Cio_Qx2/CIO_QX2_RxHiReader.h"
#include "Cio/Cio_Qx2/tests/CIO_QX2_TestFrame.h"
#include "TestSupport.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <utility>
#include <vector>

namespace CDV::TEST {

using Bytes = std::vector<unsigned char>;

// A QX2 frame of `id` (sub-id -1: none) around `body`.
inline Bytes frame(unsigned char id, short sub, const Bytes& body)
{
    return CIO::QX2::TEST::qx2Frame(id, sub, body);
}

// The events of a board's version subject, as they arrive from any thread.
class VersionEventsC : public BSS::TSK::ObserverC {
public:
    void update(unsigned short event, unsigned long param) override
    {
        std::lock_guard lock(m_mutex);
        m_seen.emplace_back(event, param);
    }
    std::vector<std::pair<unsigned short, unsigned long>> seen()
    {
        std::lock_guard lock(m_mutex);
        return m_seen;
    }

private:
    std::mutex m_mutex;
    std::vector<std::pair<unsigned short, unsigned long>> m_seen;
};

// The board at the far end of the line: cuts the frames it receives and
// answers each with what the script gives (nothing for an empty answer).
class ScriptedBoardC {
public:
    using ScriptT = std::function<Bytes(const Bytes& frame)>;

    ScriptedBoardC(TestSupport::PtyPair& line, ScriptT script) : m_line(line), m_script(std::move(script)) {}
    std::vector<Bytes> frames()
    {
        std::lock_guard lock(m_mutex);
        return m_frames;
    }

private:
    void take(std::span<const std::uint8_t> bytes)
    {
        m_pending.insert(m_pending.end(), bytes.begin(), bytes.end());
        while (m_pending.size() >= 4) {
            const std::size_t length = (m_pending[2] | (m_pending[3] << 8)) + 2u;
            if (m_pending[0] != CIO::QX2::SYNC1 || m_pending[1] != CIO::QX2::SYNC2) {
                m_pending.erase(m_pending.begin());
                continue;
            }
            if (m_pending.size() < length) {
                break;
            }
            const Bytes got(m_pending.begin(), m_pending.begin() + static_cast<long>(length));
            m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<long>(length));
            {
                std::lock_guard lock(m_mutex);
                m_frames.push_back(got);
            }
            const Bytes answer = m_script(got);
            if (!answer.empty()) {
                m_line.write(std::span<const std::uint8_t>(answer.data(), answer.size()));
            }
        }
    }

    TestSupport::PtyPair& m_line;
    ScriptT m_script;
    std::mutex m_mutex;
    std::vector<Bytes> m_frames;
    Bytes m_pending; // of the loop's thread only
    TestSupport::PtyPeerLoop m_loop{m_line, [this](std::span<const std::uint8_t> bytes) { take(bytes); },
                                    std::chrono::milliseconds(10)};
};

// The port's QX2 input as the receiver's interface decodes it: frames to
// receiver messages.
class BoardLinkC : public CIO::QX2::RxHiReaderC, public CIO::QX2::QX2ConsumerC {
public:
    void procQX2(const unsigned char* f) override
    {
        const unsigned short checksumAt = static_cast<unsigned short>(f[2] | (f[3] << 8));
        switch (f[4]) {
        case 0xFF: provideFF(CIO::QX2::MsgFFT{f[5], f[6]}); break;
        case 0xA1: provideA1(CIO::QX2::MsgA1T{f[5], f[6]}); break;
        case 0x9F:
            if (f[5] == 0x80) {
                provide9F80(f + 6, static_cast<unsigned short>(checksumAt - 6));
            }
            break;
        case 0x13: provide13(f + 5, static_cast<unsigned short>(checksumAt - 5)); break;
        default: break;
        }
    }
};

} // namespace CDV::TEST
