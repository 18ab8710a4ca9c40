#pragma once
// User set item 2010: the set's name, two further texts, time stamp, kind
// and creator. The file name is filled by the set framework and is not part
// of the serialised form.
#include "Ccf/CCF_CommonConfig.h"
#include "os/FixedText.h"

namespace CCF {

class RecordArchiveC;

namespace USR {
class CommonUserConfigSetC;
}

class InfoConfigC : public CommonConfigC<USR::CommonUserConfigSetC, InfoConfigC> {
public:
    static constexpr unsigned short ID = 2010;
    static constexpr unsigned TEXT_LENGTH = 17; // 16 characters and the terminator
    static constexpr unsigned FILE_NAME_SIZE = 261;
    static constexpr unsigned short SERIAL_SIZE = 2 + 3 * 2 * TEXT_LENGTH + 8 + 1 + 1;
    static constexpr unsigned short MIN_ROOM = 920;

    enum SetKindT : unsigned char { SET_NORMAL = 0, SET_FACTORY_DEFAULT = 1, SET_USER_DEFAULT = 2 };

    InfoConfigC();

    unsigned short getId() override { return ID; }
    void setDefault() override;
    // The creator written is that of the running receiver's user set.
    [[nodiscard]] long serialize2Buffer(unsigned short& length, unsigned char* buffer) override;
    [[nodiscard]] long deserializeFromBuffer(unsigned short length, const unsigned char* buffer) override;
    void fields(RecordArchiveC& archive);
    virtual bool operator<(const InfoConfigC& other) const;

    void setName(const char16_t* name) { OS::copyText(m_wszName, name); }
    const char16_t* getName() const { return m_wszName; }
    void setDescription(const char16_t* text) { OS::copyText(m_wszDescription, text); }
    const char16_t* getDescription() const { return m_wszDescription; }
    void setCreatorText(const char16_t* text) { OS::copyText(m_wszCreatorText, text); }
    const char16_t* getCreatorText() const { return m_wszCreatorText; }
    // Longer names are cut to FILE_NAME_SIZE - 1 characters.
    void setFileName(const char* name);
    const char* getFileName() const { return m_szFileName; }
    void setTimeStamp(double mjd) { m_dTimeStamp = mjd; }
    double getTimeStamp() const { return m_dTimeStamp; }
    void setSetKind(unsigned char kind) { m_ucSetKind = kind; }
    unsigned char getSetKind() const { return m_ucSetKind; }
    void setConfigCreator(unsigned char creator) { m_ucCreator = creator; }
    unsigned char getConfigCreator() const { return m_ucCreator; }

protected:
    friend class USR::CommonUserConfigSetC;
    // The defaults, with both the wide name and the file name from `name`.
    explicit InfoConfigC(const char* name);
    [[nodiscard]] long activateInSystem(USR::CommonUserConfigSetC* set) override;

private:
    char16_t m_wszName[TEXT_LENGTH] = {};
    char16_t m_wszDescription[TEXT_LENGTH] = {};
    char16_t m_wszCreatorText[TEXT_LENGTH] = {};
    char m_szFileName[FILE_NAME_SIZE] = {};
    double m_dTimeStamp = 0.0;
    unsigned char m_ucSetKind = SET_NORMAL;
    unsigned char m_ucCreator = 0;
};

extern template class CommonConfigC<USR::CommonUserConfigSetC, InfoConfigC>;

} // namespace CCF
