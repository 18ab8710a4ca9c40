#pragma once
// System set item 15: the wide name of the user set that is to be active.
#include "Ccf/CCF_CommonConfig.h"

namespace CCF {

class RecordArchiveC;

namespace SYS {
class CommonSystemConfigSetC;
}

class ConfigSetConfigC : public CommonConfigC<SYS::CommonSystemConfigSetC, ConfigSetConfigC> {
public:
    static constexpr unsigned short ID = 15;
    static constexpr unsigned NAME_LENGTH = 17; // 16 characters and the terminator
    static constexpr unsigned short SERIAL_SIZE = 2 + 2 * NAME_LENGTH;
    static constexpr unsigned short MIN_ROOM = 64;

    ConfigSetConfigC();

    unsigned short getId() override { return ID; }
    void setDefault() override;
    [[nodiscard]] long serialize2Buffer(unsigned short& length, unsigned char* buffer) override;
    // Bytes of another format leave the name as it was and still answer RC_OK.
    [[nodiscard]] long deserializeFromBuffer(unsigned short length, const unsigned char* buffer) override;
    void fields(RecordArchiveC& archive);

    // Copies 17 characters; the name is always terminated.
    void setName(const char16_t* name);
    const char16_t* getName() const { return m_wszName; }

protected:
    [[nodiscard]] long activateInSystem(SYS::CommonSystemConfigSetC* set) override;

private:
    char16_t m_wszName[NAME_LENGTH] = {};
};

extern template class CommonConfigC<SYS::CommonSystemConfigSetC, ConfigSetConfigC>;

} // namespace CCF
