#pragma once
// A scripted measurement engine on a pseudo-terminal, wired to a controller
// as the receiver's configuration wires the engine's port: the controller
// reads and writes a serial port whose far end is the engine, and leaves
// download mode. The port is opened here and handed to the controller, or
// it is a serial port of the running firmware on this line (`deviceName`),
// which the firmware gives the engine itself. The engine reports the version given to it and answers
// everything else as a willing engine would (EngineSimC).
#include "Bss/Bss_Hal/BSS_HAL_ExtRS232Port.h"
#include "Bss/Bss_Hal/BSS_HAL_ReaderTask.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Cdv/Cdv_Mec/CDV_MEC_MeasEngController.h"
#include "Cdv/Cdv_Mec/tests/CDV_MEC_EngineSim.h"
#include "Cpi/CPI_ResultCodes.h"
#include "TestSupport.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace CDV::MEC::TEST {

// The engine's version record, by the names the engine gives its fields.
struct EngineVersionT {
    std::string model = "ME2-SIM";
    std::string serial = "SN0000815";
    uint8_t hardwarePlatform = 3;
    uint16_t hardwareRevision = 2;
    uint8_t firmwareVersion = 2;
    uint16_t firmwareRevision = 110;
    uint16_t firmwareBuild = 13;
    uint8_t firmwareType = 3;
    uint8_t year = 26;
    uint8_t month = 12;
    uint8_t day = 14;
};

// Message 13 with one engine component.
inline BytesT versionFrame(const EngineVersionT& v)
{
    BodyC b;
    b.u8(1).u8(1).u8(0);
    for (const std::string* text : {&v.model, &v.serial}) {
        for (size_t i = 0; i < 16; ++i) {
            b.u8(i < text->size() ? static_cast<unsigned char>((*text)[i]) : 0);
        }
    }
    b.u8(v.hardwarePlatform).u8(0).u16(v.hardwareRevision).u16(7); // processor revision
    b.u8(v.firmwareVersion).u16(v.firmwareRevision).u16(v.firmwareBuild).u8(v.firmwareType);
    b.u8(1).u16(4).u16(5).u8(0); // boot code version, revision, build, type
    b.u8(v.year).u8(v.month).u8(v.day).u8(12).u8(0).u8(0);
    return b.frame(0x13);
}

// Message F0: the header byte and the four status words.
inline BytesT statusFrame(uint8_t header, uint32_t b0, uint32_t b1, uint32_t b2, uint32_t b3)
{
    return BodyC().u8(header).u32(b0).u32(b1).u32(b2).u32(b3).frame(0xF0);
}

class EngineLinkC {
public:
    static constexpr unsigned char PORT_NO = 6;

    enum class PortT { OWN, FIRMWARE };

    explicit EngineLinkC(EngineVersionT version = {}, PortT port = PortT::OWN) : m_version(std::move(version))
    {
        if (port == PortT::OWN) {
            BSS::HAL::ExtRS232PortC::setDevicePath(PORT_NO, m_pty.slaveName());
            m_port = std::make_unique<BSS::HAL::ExtRS232PortC>(PORT_NO);
            if (m_port->configure(9600, 8, 0, 1) != CPI::RC_OK) {
                throw std::runtime_error("the engine's port cannot be opened");
            }
            m_reader = std::make_unique<BSS::HAL::ReaderTaskC>(PORT_NO + 1, m_port.get());
            m_reader->start(BSS::TSK::StartModeT{});
        }
        m_engine = std::make_unique<EngineSimC>(m_pty);
        setScript({});
    }
    ~EngineLinkC()
    {
        disconnect();
        if (m_reader) {
            m_reader->stop(BSS::TSK::StopModeT{});
            EXPECT_TRUE(m_reader->waitForStop(TestSupport::HANG_BOUND_MS));
            m_reader->cleanup(BSS::TSK::StopModeT{});
            m_reader.reset();
        }
        m_engine.reset();
        if (m_port) {
            m_port.reset();
            BSS::HAL::ExtRS232PortC::setDevicePath(PORT_NO, "");
        }
    }
    EngineLinkC(const EngineLinkC&) = delete;
    EngineLinkC& operator=(const EngineLinkC&) = delete;

    // The serial device of the engine's line, for a firmware port.
    const std::string& deviceName() const { return m_pty.slaveName(); }

    // Gives the running controller the engine (its own port already given
    // by the firmware, or the one opened here) and waits until its
    // initialisation sequence has run through; false when it never did.
    bool connect(MeasEngControllerC& controller)
    {
        m_controller = &controller;
        controller.setDebugLevel(0);
        controller.setEnableWatchdog(false); // the tests step the clock
        if (m_port) {
            controller.setReadPort(m_reader.get());
            controller.setWritePort(m_port.get());
        }
        controller.setDownloadMode(false);
        return TestSupport::eventually([&] { return controller.getInitLevel() == 13; });
    }
    // The controller back to passive, without the port opened here.
    void disconnect()
    {
        if (m_controller != nullptr) {
            m_controller->setDownloadMode(true);
            if (m_port) {
                m_controller->setReadPort(nullptr);
                m_controller->setWritePort(nullptr);
            }
            m_controller = nullptr;
        }
    }

    EngineSimC& engine() { return *m_engine; }
    // Frames the version request leaves unanswered go to `more` first.
    void setScript(EngineSimC::ScriptT more)
    {
        m_engine->setScript([this, more](const SentT& s, EngineSimC& e) {
            if (s.id == 0x82 && s.rate() == 200 && s.requested() == 0x13) {
                e.send(versionFrame(m_version));
                return true;
            }
            return more && more(s, e);
        });
    }

private:
    EngineVersionT m_version;
    TestSupport::PtyPair m_pty;
    std::unique_ptr<BSS::HAL::ExtRS232PortC> m_port;
    std::unique_ptr<BSS::HAL::ReaderTaskC> m_reader;
    std::unique_ptr<EngineSimC> m_engine;
    MeasEngControllerC* m_controller = nullptr;
};

} // namespace CDV::MEC::TEST
