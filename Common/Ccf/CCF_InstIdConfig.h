#pragma once
// System set item 11: the four-character instrument id. An empty id stands
// for the last four digits of the receiver's serial number.
#include "Ccf/CCF_CommonConfig.h"

namespace CCF {

class RecordArchiveC;

namespace SYS {
class CommonSystemConfigSetC;
}

class InstIdConfigC : public CommonConfigC<SYS::CommonSystemConfigSetC, InstIdConfigC> {
public:
    static constexpr unsigned short ID = 11;
    static constexpr unsigned ID_LENGTH = 5; // 4 characters and the terminator
    static constexpr unsigned short SERIAL_SIZE = 2 + 2 * ID_LENGTH;
    static constexpr unsigned short MIN_ROOM = 40;

    InstIdConfigC();

    unsigned short getId() override { return ID; }
    // The empty id, then the serial-number id.
    void setDefault() override;
    [[nodiscard]] long serialize2Buffer(unsigned short& length, unsigned char* buffer) override;
    [[nodiscard]] long deserializeFromBuffer(unsigned short length, const unsigned char* buffer) override;
    void fields(RecordArchiveC& archive);
    // An empty id read from the set shows as the serial-number id.
    [[nodiscard]] long get(ConfigSetProxyPtrT proxy) override;
    using CommonConfigC::get;
    // An id equal to the serial-number text is stored empty.
    [[nodiscard]] long activate(ConfigSetProxyPtrT proxy, bool notify) override;
    using CommonConfigC::activate;

    // The first four characters become the id.
    void setInstrumentId(const char* id);
    // At most `size` characters, up to and including the terminator.
    void getInstrumentId(char* buffer, unsigned long size) const;
    const char16_t* getInstrumentIdW() const { return m_wszId; }

protected:
    [[nodiscard]] long activateInSystem(SYS::CommonSystemConfigSetC* set) override;

private:
    // "%04lu" of the serial number's last four digits; empty when it cannot be read.
    void setToSerialNo();
    // The id against "%4lu" of the last four digits; false without serial number.
    bool equalSerialNo() const;

    char16_t m_wszId[ID_LENGTH] = {};
};

extern template class CommonConfigC<SYS::CommonSystemConfigSetC, InstIdConfigC>;

} // namespace CCF
