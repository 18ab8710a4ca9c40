/*
 * Declares a configuration item that is a plain value: its setters change only the object at hand,
 * and activate() of the base class checks and applies it through the two protected overrides. The
 * size constants describe the stored record and are tied together by static assertions in the
 * source, so a change to fields() or PatternT has to be matched there.
 */
#pragma once
// User set item 2013: text records read from a serial device, with up to
// four regular expressions that pick values out of them.
#include "Ccf/CCF_CommonConfig.h"

namespace CCF {

class RecordArchiveC;

namespace USR {
class CommonUserConfigSetC;
}

class AsciiInputConfigC : public CommonConfigC<USR::CommonUserConfigSetC, AsciiInputConfigC> {
public:
    static constexpr unsigned short ID = 2013;
    // Marks this item in the answer of IsPortUsed(), so that checkDataConsistency() can tell its
    // own use of a port from that of other items.
    static constexpr unsigned long PORT_USE_BIT = 0x40;
    static constexpr unsigned char INTERFACE_KIND = 0;
    static constexpr unsigned PATTERN_COUNT = 4;
    static constexpr unsigned TEXT_SIZE = 20;
    static constexpr unsigned short PATTERN_SIZE = 43;
    static constexpr unsigned short SERIAL_SIZE = 178;
    // Reading demands this many bytes, 30 more than the 178 of the record.
    static constexpr unsigned short ROOM = 208;

    // Held as it is stored; texts are terminated within their 20 bytes.
    struct PatternT {
        bool active;
        char label[TEXT_SIZE];
        char regex[TEXT_SIZE];
        bool flag;
        unsigned char value;
    };

    AsciiInputConfigC();

    unsigned short getId() override { return ID; }
    void setDefault() override;
    [[nodiscard]] long serialize2Buffer(unsigned short& length, unsigned char* buffer) override;
    [[nodiscard]] long deserializeFromBuffer(unsigned short length, const unsigned char* buffer) override;
    void fields(RecordArchiveC& archive);
    unsigned long IsPortUsed(unsigned char port) override;

    bool isEnabled() const { return m_bEnabled; }
    void setEnabled(bool enabled) { m_bEnabled = enabled; }
    unsigned char getPort() const { return m_uiPort; }
    void setPort(unsigned char port) { m_uiPort = port; }
    unsigned char getTrigger() const { return m_uiTrigger; }
    void setTrigger(unsigned char trigger) { m_uiTrigger = trigger; }
    // Pattern 1 to 4.
    PatternT& getPattern(unsigned index) { return m_patterns[index - 1]; }
    // The index is not checked: 1 reaches m_patterns[0] and 4 the last one, while 0 would wrap
    // around and leave the array.
    const PatternT& getPattern(unsigned index) const { return m_patterns[index - 1]; }
    // Texts longer than 19 characters are cut.
    void setPattern(unsigned index, bool active, const char* label, const char* regex, bool flag, unsigned char value);

protected:
    [[nodiscard]] long checkDataConsistency(USR::CommonUserConfigSetC* set) override;
    [[nodiscard]] long activateInSystem(USR::CommonUserConfigSetC* set) override;

private:
    // These initial values match what setDefault() restores.
    bool m_bEnabled = false;
    unsigned char m_uiPort = 0;
    unsigned char m_uiTrigger = 1;
    PatternT m_patterns[PATTERN_COUNT] = {};
};

// Keeps other sources from instantiating the template; the single instantiation is in the item's
// own source, where the member definitions are included.
extern template class CommonConfigC<USR::CommonUserConfigSetC, AsciiInputConfigC>;

} // namespace CCF
