#include "Ccf/CCF_InfoConfig.h"

#include "Bss/Bss_Bio/BSS_BIO_ByteOrder.h"
#include "Bss/Bss_Uti/BSS_UTI_WString.h"
#include "Ccf/CCF_CommonConfigImpl.h"
#include "Ccf/CCF_USR_CommonUserConfigSet.h"

namespace CCF {

static_assert(InfoConfigC::SERIAL_SIZE == 114, "set information record of 114 bytes");

template class CommonConfigC<USR::CommonUserConfigSetC, InfoConfigC>;

namespace {
void writeText(unsigned char*& cursor, const char16_t* text)
{
    for (unsigned i = 0; i < InfoConfigC::TEXT_LENGTH; ++i) {
        BSS::BIO::outUint16_t(cursor, text[i]);
    }
}

void readText(const unsigned char*& cursor, char16_t* text)
{
    for (unsigned i = 0; i < InfoConfigC::TEXT_LENGTH; ++i) {
        text[i] = BSS::BIO::inUint16_t(cursor);
    }
    text[InfoConfigC::TEXT_LENGTH - 1] = u'\0';
}
} // namespace

InfoConfigC::InfoConfigC() : CommonConfigC(&USR::CommonUserConfigSetC::m_oInfoConfig) {}

InfoConfigC::InfoConfigC(const char* name) : InfoConfigC()
{
    BSS_UTI_AsciiToWChar(m_wszName, name, TEXT_LENGTH - 1);
    m_wszName[TEXT_LENGTH - 1] = u'\0';
    setFileName(name);
}

void InfoConfigC::setFileName(const char* name)
{
    BSS::UTI::copyText(m_szFileName, name);
}

void InfoConfigC::setDefault()
{
    *this = InfoConfigC();
}

bool InfoConfigC::operator<(const InfoConfigC& other) const
{
    return BSS_UTI_wcscmp(m_wszName, other.m_wszName) < 0;
}

long InfoConfigC::serialize2Buffer(unsigned short& length, unsigned char* buffer)
{
    if (length < MIN_ROOM) {
        return CPI::RC_IVPARAM;
    }
    CommonConfiguratorC* configurator = getCommonConfigurator();
    USR::CommonUserConfigSetC* active = nullptr;
    if (configurator != nullptr) {
        configurator->getCommonConfigSet(active);
    }
    if (active != nullptr) {
        m_ucCreator = active->getConfigCreator();
    }
    unsigned char* cursor = buffer;
    BSS::BIO::outUint8_t(cursor, 0);
    BSS::BIO::outUint8_t(cursor, 3);
    writeText(cursor, m_wszName);
    writeText(cursor, m_wszDescription);
    writeText(cursor, m_wszCreatorText);
    BSS::BIO::outDouble(cursor, m_dTimeStamp);
    BSS::BIO::outUint8_t(cursor, m_ucSetKind);
    BSS::BIO::outUint8_t(cursor, m_ucCreator);
    length = static_cast<unsigned short>(cursor - buffer);
    return CPI::RC_OK;
}

long InfoConfigC::deserializeFromBuffer(unsigned short length, const unsigned char* buffer)
{
    const unsigned char format = length >= 2 ? buffer[1] : 0;
    if (length < 2 || buffer[0] != 0 || format < 1 || format > 3) {
        m_ucSetKind = SET_NORMAL;
        m_ucCreator = 0;
        return CPI::RC_NOTOK;
    }
    // Formats 1 and 2 lack the creator, format 1 the set kind as well.
    const unsigned needed = SERIAL_SIZE - (format < 3 ? 1u : 0u) - (format < 2 ? 1u : 0u);
    if (length < needed) {
        return CPI::RC_IVPARAM;
    }
    const unsigned char* cursor = buffer + 2;
    readText(cursor, m_wszName);
    readText(cursor, m_wszDescription);
    readText(cursor, m_wszCreatorText);
    m_dTimeStamp = BSS::BIO::inDouble(cursor);
    m_ucSetKind = format >= 2 ? *cursor++ : static_cast<unsigned char>(SET_NORMAL);
    m_ucCreator = format >= 3 ? *cursor++ : 0;
    return CPI::RC_OK;
}

long InfoConfigC::activateInSystem(USR::CommonUserConfigSetC*)
{
    return CPI::RC_OK;
}

} // namespace CCF
