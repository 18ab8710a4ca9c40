#pragma once
// A scripted measurement engine on the far end of a pseudo-terminal: it
// cuts the controller's QX2 frames out of the line, keeps them in order and
// answers each one as a willing engine would (acknowledgement FF, or the
// message asked for once), unless the test's script answers it itself.
#include "Cio/Cio_Qx2/CIO_QX2_Frame.h"
#include "Cio/Cio_Qx2/CIO_QX2_QX2Consumer.h"
#include "Cio/Cio_Qx2/CIO_QX2_QX2Decoder.h"
#include "Cio/Cio_Qx2/tests/CIO_QX2_MessageRecorder.h"
#include "testsupport/TestSupport.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace CDV::MEC::TEST {

using CIO::QX2::TEST::BodyC;
using BytesT = std::vector<unsigned char>;

// One frame of the controller: id and body (after the 5-byte header).
struct SentT {
    uint8_t id = 0;
    BytesT body;

    // For requests (0x82): the message asked for and its rate code.
    uint8_t requested() const { return body.size() > 3 ? body[3] : 0; }
    uint8_t rate() const { return body.size() > 2 ? body[2] : 0; }
};

class EngineSimC : CIO::QX2::QX2ConsumerC {
public:
    // Returns true when it answered (or deliberately ignored) the frame.
    using ScriptT = std::function<bool(const SentT&, EngineSimC&)>;

    explicit EngineSimC(TestSupport::PtyPair& pty) : m_pty(pty)
    {
        m_frames.attach(this);
        m_loop.emplace(m_pty, [this](std::span<const std::uint8_t> bytes) {
            m_frames.procReadData(bytes.data(), static_cast<unsigned short>(bytes.size()));
        }, std::chrono::milliseconds(20));
    }
    ~EngineSimC()
    {
        m_loop.reset();
        m_frames.detach(this);
    }

    void setScript(ScriptT script)
    {
        std::lock_guard lock(m_mutex);
        m_script = std::move(script);
    }

    void send(const BytesT& frame)
    {
        std::lock_guard lock(m_writeMutex);
        m_pty.write(frame);
    }
    void ack(uint8_t id, uint8_t code = 0) { send(BodyC().u8(id).u8(code).frame(0xFF)); }

    // The engine's answer to "send message `id` once".
    void answerOnce(uint8_t id)
    {
        switch (id) {
        case 0x13: send(BodyC().u8(0).frame(0x13)); break;
        case 0xF0: send(BodyC().u8(1).u32(0).u32(0).u32(0).u32(0).frame(0xF0)); break;
        case 0x16: send(BodyC().u32(1000).u16(1300).u8(20).frame(0x16)); break;
        case 0x14: {
            BodyC b;
            b.u8(0).u8(0).u8(0).u8(0);
            for (int prn = 1; prn <= 32; ++prn) {
                b.u16(0xFFFF);
            }
            send(b.frame(0x14));
            break;
        }
        case 0x8D: send(BodyC().u8(1).u8(0).u8(0).u8(0).frame(0x8D)); break;
        default: break;
        }
    }

    std::vector<SentT> sent()
    {
        std::lock_guard lock(m_mutex);
        return m_sent;
    }
    void clearSent()
    {
        std::lock_guard lock(m_mutex);
        m_sent.clear();
    }
    // Waits (bounded) until `done` holds for the frames seen so far.
    bool waitFor(const std::function<bool(const std::vector<SentT>&)>& done, int seconds = 30)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(seconds), [&] { return done(m_sent); });
    }

private:
    void procQX2(const unsigned char* frame) override
    {
        SentT s;
        s.id = frame[4];
        const uint16_t end = static_cast<uint16_t>(frame[2] | frame[3] << 8);
        s.body.assign(frame + 5, frame + end);
        ScriptT script;
        {
            std::lock_guard lock(m_mutex);
            m_sent.push_back(s);
            script = m_script;
        }
        if (!script || !script(s, *this)) {
            if (s.id == 0x82 && s.rate() == 200) {
                answerOnce(s.requested());
            } else {
                ack(s.id);
            }
        }
        m_changed.notify_all();
    }

    TestSupport::PtyPair& m_pty;
    CIO::QX2::QX2DecoderC m_frames;
    std::mutex m_mutex;
    std::mutex m_writeMutex;
    std::condition_variable m_changed;
    std::vector<SentT> m_sent;
    ScriptT m_script;
    // Made once the frames have their consumer, stopped before they lose it.
    std::optional<TestSupport::PtyPeerLoop> m_loop;
};

// The Bluetooth module behind the engine: echoes each command and answers
// from `answers` (the text after the echo), else "OK".
inline EngineSimC::ScriptT bluetoothModule(std::map<std::string, std::string> answers)
{
    return [answers](const SentT& s, EngineSimC& e) {
        if (s.id != 0xCB) {
            return false;
        }
        const std::string command(s.body.begin() + 2, s.body.end());
        std::string echo = command;
        if (!echo.empty() && echo.back() == '\r') {
            echo.pop_back();
        }
        const auto it = answers.find(command);
        const std::string text = echo + "\r\n" + (it != answers.end() ? it->second : "OK\r\n");
        BodyC reply;
        reply.u8(0).u8(0);
        for (char ch : text) {
            reply.u8(static_cast<unsigned char>(ch));
        }
        e.send(reply.frame(0xCB));
        e.ack(0xCB);
        return true;
    };
}

// The commands the module was sent, in order, among the frames seen.
inline std::vector<std::string> moduleCommands(const std::vector<SentT>& sent)
{
    std::vector<std::string> commands;
    for (const SentT& s : sent) {
        if (s.id == 0xCB && s.body.size() >= 2) {
            commands.emplace_back(s.body.begin() + 2, s.body.end());
        }
    }
    return commands;
}

} // namespace CDV::MEC::TEST
