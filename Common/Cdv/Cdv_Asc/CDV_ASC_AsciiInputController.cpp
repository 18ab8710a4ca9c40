#include "Cdv/Cdv_Asc/CDV_ASC_AsciiInputController.h"

#include "Cpi/CPI_ResultCodes.h"

#include <regex.h>

#include <string>

namespace CDV::ASC {

// A compiled extended regular expression with what is kept beside it.
// The pattern owns the compiled expression and frees it.
struct AsciiInputControllerC::PatternT {
    PatternT(const regex_t& compiled, const char* text, bool f, unsigned char v)
        : expression(compiled), label(text != nullptr ? text : ""), flag(f), value(v)
    {
    }
    PatternT(const PatternT&) = delete;
    PatternT& operator=(const PatternT&) = delete;
    ~PatternT() { regfree(&expression); }

    regex_t expression;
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
    regex_t compiled;
    if (regcomp(&compiled, regex, REG_EXTENDED) != 0) {
        return CPI::RC_IVPARAM;
    }
    m_patterns[index - 1] = std::make_unique<PatternT>(compiled, label, flag, value);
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
