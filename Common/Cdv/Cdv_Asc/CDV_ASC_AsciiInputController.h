#pragma once
// The ASCII input interface of a port: the lines an external device prints
// are tested against up to four patterns; matching lines go, labelled and
// timed, to the device data controller, which announces them.
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Cdv/Cdv_Com/CDV_InterfaceBase.h"

#include <memory>

namespace CDV {
class DeviceDataControllerC;
}

namespace CDV::ASC {

class StdProcC;

class AsciiInputControllerC : public InterfaceBaseC {
public:
    static constexpr unsigned char INTERFACE_TYPE = 0;
    static constexpr unsigned char PATTERN_COUNT = 4;

    AsciiInputControllerC(unsigned short port, DeviceDataControllerC* deviceData);
    ~AsciiInputControllerC() override;

    // The line processor reads from the new reader (null: from none).
    void setReader(BSS::BIO::ReaderC* reader) override;
    // Kept; nothing is written to the device.
    void setWriter(BSS::BIO::WriterC* writer) override;

    // Pattern 1 to 4 with its label (at most 20 characters), whether the
    // label goes in front of the reported text, and the reported value.
    // RC_IVPARAM for another slot or a pattern that does not compile (the
    // slot then stays as it was).
    [[nodiscard]] long SetRegex(unsigned char index, char* regex, char* label, bool flag, unsigned char value);
    // Accepted without effect.
    long SetTrigger(unsigned char trigger);
    [[nodiscard]] long SetNMEAReply(unsigned char index, unsigned char reply);

    unsigned short getPort() const { return m_uiPort; }
    DeviceDataControllerC* getDeviceDataController() const { return m_poDeviceData; }
    // The label of pattern 1 to 4; null while the pattern is not set.
    const char* getLabel(unsigned char index) const;

private:
    BSS::TSK::MutexC m_mutex;
    unsigned short m_uiPort;
    DeviceDataControllerC* m_poDeviceData;
    BSS::BIO::ReaderC* m_reader = nullptr;
    BSS::BIO::WriterC* m_writer = nullptr;
    std::unique_ptr<StdProcC> m_proc;
};

} // namespace CDV::ASC
