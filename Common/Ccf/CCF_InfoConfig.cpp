/*
 * Holds the descriptive data of a user set and converts it to and from its record. Writing uses
 * format 3 and first takes over the creator of the active user set; reading also accepts the
 * shorter formats 1 and 2 and fills in what they lack. Activation changes nothing in the system,
 * as the item only describes the set.
 */
#include "Ccf/CCF_InfoConfig.h"

#include "Bss/Bss_Uti/BSS_UTI_WString.h"
#include "Ccf/CCF_CommonConfigImpl.h"
#include "Ccf/CCF_USR_CommonUserConfigSet.h"
#include "Ccf/CCF_RecordArchive.h"

namespace CCF {

// Two format bytes, three texts of 17 two-byte characters, the eight-byte time stamp, kind and
// creator: 2 + 102 + 8 + 1 + 1 = 114.
static_assert(InfoConfigC::SERIAL_SIZE == 114, "set information record of 114 bytes");

template class CommonConfigC<USR::CommonUserConfigSetC, InfoConfigC>;

InfoConfigC::InfoConfigC() : CommonConfigC(&USR::CommonUserConfigSetC::m_oInfoConfig) {}

InfoConfigC::InfoConfigC(const char* name) : InfoConfigC()
{
    BSS_UTI_AsciiToWChar(m_wszName, name, TEXT_LENGTH - 1);
    // Set explicitly, so that a name of 16 or more characters also ends inside the array.
    m_wszName[TEXT_LENGTH - 1] = u'\0';
    setFileName(name);
}

void InfoConfigC::setFileName(const char* name)
{
    OS::copyText(m_szFileName, name);
}

void InfoConfigC::setDefault()
{
    *this = InfoConfigC();
}

bool InfoConfigC::operator<(const InfoConfigC& other) const
{
    // Sets are ordered by the wide name alone; two sets with equal names count as equivalent,
    // whatever their other data.
    return BSS_UTI_wcscmp(m_wszName, other.m_wszName) < 0;
}

// Formats 1 and 2 lack the creator, format 1 the set kind as well.
void InfoConfigC::fields(RecordArchiveC& archive)
{
    archive.text(m_wszName);
    archive.text(m_wszDescription);
    archive.text(m_wszCreatorText);
    archive.field(m_dTimeStamp);
    if (archive.version() >= 2) {
        archive.field(m_ucSetKind);
    } else if (archive.isReading()) {
        m_ucSetKind = SET_NORMAL;
    }
    if (archive.version() >= 3) {
        archive.field(m_ucCreator);
    } else if (archive.isReading()) {
        m_ucCreator = 0;
    }
}

long InfoConfigC::serialize2Buffer(unsigned short& length, unsigned char* buffer)
{
    // Tested before the creator is refreshed, so that a refused call leaves the item unchanged.
    if (length < MIN_ROOM) {
        return CPI::RC_IVPARAM;
    }
    CommonConfiguratorC* configurator = getCommonConfigurator();
    USR::CommonUserConfigSetC* active = nullptr;
    if (configurator != nullptr) {
        configurator->getCommonConfigSet(active);
    }
    // Without an active set the creator already held is written.
    if (active != nullptr) {
        m_ucCreator = active->getConfigCreator();
    }
    return writeRecord(*this, 0, 3, MIN_ROOM, length, buffer);
}

long InfoConfigC::deserializeFromBuffer(unsigned short length, const unsigned char* buffer)
{
    const unsigned char format = length >= 2 ? buffer[1] : 0;
    // A record under two bytes or of unknown format resets only kind and creator; texts and time
    // stamp keep their values.
    if (length < 2 || buffer[0] != 0 || format < 1 || format > 3) {
        m_ucSetKind = SET_NORMAL;
        m_ucCreator = 0;
        return CPI::RC_NOTOK;
    }
    // Format 3 needs 114 bytes, format 2 one less (113) and format 1 two less (112).
    const unsigned needed = SERIAL_SIZE - (format < 3 ? 1u : 0u) - (format < 2 ? 1u : 0u);
    if (length < needed) {
        return CPI::RC_IVPARAM;
    }
    return readFields(*this, length, buffer);
}

long InfoConfigC::activateInSystem(USR::CommonUserConfigSetC*)
{
    return CPI::RC_OK;
}

} // namespace CCF
