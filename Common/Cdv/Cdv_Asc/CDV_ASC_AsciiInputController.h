#pragma once
// The ASCII input service on a serial port: reads text records from the
// port's device and picks values out of them with up to four regular
// expressions.
#include "Cdv/Cdv_Com/CDV_InterfaceBase.h"

#include <memory>

namespace CDV {
class DeviceDataControllerC;
}

namespace CDV::ASC {

class AsciiInputControllerC : public InterfaceBaseC {
public:
    static constexpr unsigned char INTERFACE_TYPE = 0;
    static constexpr unsigned char PATTERN_COUNT = 4;

    AsciiInputControllerC(unsigned short port, DeviceDataControllerC* deviceData);
    ~AsciiInputControllerC() override;

    // Pattern 1 to 4: the expression is compiled and kept with a copy of
    // the label, the flag and the value. RC_IVPARAM for another index or an
    // expression that does not compile (the pattern then stays as it was).
    long SetRegex(unsigned char index, char* regex, char* label, bool flag, unsigned char value);
    // The input processor takes no trigger setting in this system.
    long SetTrigger(unsigned char trigger);

    unsigned short getPort() const { return m_uiPort; }
    DeviceDataControllerC* getDeviceDataController() const { return m_poDeviceData; }
    // The label of pattern 1 to 4; null while the pattern is not set.
    const char* getLabel(unsigned char index) const;

private:
    struct PatternT;

    unsigned short m_uiPort;
    DeviceDataControllerC* m_poDeviceData;
    std::unique_ptr<PatternT> m_patterns[PATTERN_COUNT];
};

} // namespace CDV::ASC
