#pragma once
// Keyboard and display settings of a remote controller attached to the
// receiver. They live in the remote device, not in a set: `get` reads them
// from it and `activate` writes them to it through the configurator. The
// serialised form is the payload of QX2 message 159, subclass 128, in both
// directions; the settings' meaning is the device's, passed through as is.
#include "Ccf/CCF_ConfigBase.h"

namespace CCF {

class RecordArchiveC;

class RemoteKeyboardDisplayConfigC : public ConfigBaseC {
public:
    static constexpr unsigned short SERIAL_SIZE = 10;
    static constexpr unsigned short WRITE_ROOM = 16;
    static constexpr unsigned char TOUCH_UNDETERMINED = 255;

    RemoteKeyboardDisplayConfigC() = default;
    RemoteKeyboardDisplayConfigC(const RemoteKeyboardDisplayConfigC&) = default;
    RemoteKeyboardDisplayConfigC& operator=(const RemoteKeyboardDisplayConfigC&) = default;
    virtual ~RemoteKeyboardDisplayConfigC() = default;

    // The proxy is ignored: the settings are the device's.
    [[nodiscard]] long get(ConfigSetProxyPtrT proxy) override;
    [[nodiscard]] long get() override;
    [[nodiscard]] long activate(ConfigSetProxyPtrT proxy, bool notify) override;
    [[nodiscard]] long activate(bool notify) override;
    [[nodiscard]] long serialize2Buffer(unsigned short& length, unsigned char* buffer) override;
    // A payload of format 0 is refused (RC_NOTOK) and changes nothing.
    [[nodiscard]] long deserializeFromBuffer(unsigned short length, const unsigned char* buffer) override;
    void fields(RecordArchiveC& archive);

    // RC_NA until the device has told whether it has a touch screen.
    [[nodiscard]] long getTouchScreenAvailability(bool* available) const;

    bool getFirstSetting() const { return m_bFirst; }
    void setFirstSetting(bool value) { m_bFirst = value; }
    unsigned char getSecondSetting() const { return m_uiSecond; }
    void setSecondSetting(unsigned char value) { m_uiSecond = value; }
    // Percent, 0 to 100 in steps of 10.
    unsigned char getLevel() const { return m_uiLevel; }
    void setLevel(unsigned char percent) { m_uiLevel = percent; }
    unsigned char getThirdSetting() const { return m_uiThird; }
    void setThirdSetting(unsigned char value) { m_uiThird = value; }
    unsigned char getFourthSetting() const { return m_uiFourth; }
    void setFourthSetting(unsigned char value) { m_uiFourth = value; }
    unsigned char getFifthSetting() const { return m_uiFifth; }
    void setFifthSetting(unsigned char value) { m_uiFifth = value; }
    unsigned char getSixthSetting() const { return m_uiSixth; }
    void setSixthSetting(unsigned char value) { m_uiSixth = value; }
    unsigned char getSeventhSetting() const { return m_uiSeventh; }
    void setSeventhSetting(unsigned char value) { m_uiSeventh = value; }

private:
    bool m_bFirst = false;
    unsigned char m_uiSecond = 0;
    unsigned char m_uiLevel = 0;
    unsigned char m_uiThird = 0;
    unsigned char m_uiFourth = 0;
    unsigned char m_uiFifth = 0;
    unsigned char m_uiSixth = 0;
    unsigned char m_uiSeventh = 0;
    unsigned char m_uiTouchScreen = TOUCH_UNDETERMINED;
};

} // namespace CCF
