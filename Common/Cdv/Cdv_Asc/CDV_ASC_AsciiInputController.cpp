#include "Cdv/Cdv_Asc/CDV_ASC_AsciiInputController.h"

#include "Cpi/CPI_ResultCodes.h"

#include <regex>
#include <string>

namespace CDV::ASC {

struct AsciiInputControllerC::PatternT {
    std::regex expression;
    std::string label;
    bool flag;
    unsigned char value;
};

AsciiInputControllerC::AsciiInputControllerC(unsigned short port, DeviceDataControllerC* deviceData)
    : InterfaceBaseC(INTERFACE_TYPE), m_uiPort(port), m_poDeviceData(deviceData)
{
}

AsciiInputControllerC::~AsciiInputControllerC() = default;

long AsciiInputControllerC::SetRegex(unsigned char index, char* regex, char* label, bool flag, unsigned char value)
{
    if (index == 0 || index > PATTERN_COUNT || regex == nullptr) {
        return CPI::RC_IVPARAM;
    }
    try {
        m_patterns[index - 1].reset(
            new PatternT{std::regex(regex), label != nullptr ? label : "", flag, value});
    } catch (const std::regex_error&) {
        return CPI::RC_IVPARAM;
    }
    return CPI::RC_OK;
}

long AsciiInputControllerC::SetTrigger(unsigned char)
{
    return CPI::RC_OK;
}

const char* AsciiInputControllerC::getLabel(unsigned char index) const
{
    if (index == 0 || index > PATTERN_COUNT || !m_patterns[index - 1]) {
        return nullptr;
    }
    return m_patterns[index - 1]->label.c_str();
}

} // namespace CDV::ASC
