/*
 * Keeps the short instrument id and lets an empty one stand for the serial number. Reading the
 * item from a set fills an empty id from the serial number, and activating it blanks an id that
 * matches, so that the set does not tie itself to one receiver's number. The system is always
 * given the resolved text, through the identifier generators and the configurator. The serial
 * number comes from the NV-RAM controller of the active system set.
 */
#include "Ccf/CCF_InstIdConfig.h"

#include "Bss/Bss_Hal/BSS_HAL_CommonNvRamController.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Bss/Bss_Uti/BSS_UTI_WString.h"
#include "Ccf/CCF_CommonConfigImpl.h"
#include "Ccf/CCF_SYS_CommonSystemConfigSet.h"
#include "Ccf/Ccf_Idg/CCF_IDG_IdGeneratorCollection.h"
#include "Ccf/CCF_RecordArchive.h"

#include <cstdio>

namespace CCF {

// Two format bytes and five two-byte characters, terminator included: 2 + 2 * 5 = 12.
static_assert(InstIdConfigC::SERIAL_SIZE == 12, "instrument id record of 12 bytes");

template class CommonConfigC<SYS::CommonSystemConfigSetC, InstIdConfigC>;

namespace {
// The serial number from the NV-RAM image of the configurator's system set.
bool readSerialNo(unsigned long& serialNo)
{
    CommonConfiguratorC* configurator = CommonConfiguratorC::getCommonConfigurator();
    SYS::CommonSystemConfigSetC* set = nullptr;
    if (configurator != nullptr) {
        configurator->getCommonConfigSet(set);
    }
    // Any missing link, from configurator to set to hardware, counts as no serial number, and the
    // caller's variable is then not to be used.
    BSS::HAL::HardwareControllerC* hardware = set != nullptr ? set->getHardwareController() : nullptr;
    return hardware != nullptr && hardware->getNvRamController()->getSerialNo(&serialNo) == CPI::RC_OK;
}
} // namespace

InstIdConfigC::InstIdConfigC() : CommonConfigC(&SYS::CommonSystemConfigSetC::m_oInstIdConfig) {}

void InstIdConfigC::setDefault()
{
    std::fill(std::begin(m_wszId), std::end(m_wszId), u'\0');
    setToSerialNo();
}

void InstIdConfigC::setInstrumentId(const char* id)
{
    // Clearing the whole array first leaves no remains of a longer id behind the new one; they
    // would otherwise reach the record.
    std::fill(std::begin(m_wszId), std::end(m_wszId), u'\0');
    BSS_UTI_AsciiToWChar(m_wszId, id, ID_LENGTH - 1);
    m_wszId[ID_LENGTH - 1] = u'\0';
}

void InstIdConfigC::getInstrumentId(char* buffer, unsigned long size) const
{
    // The terminator is copied only if it fits: an id of four characters needs a size of 5.
    for (unsigned long i = 0; i < size && i < ID_LENGTH; ++i) {
        buffer[i] = static_cast<char>(m_wszId[i]);
        if (m_wszId[i] == u'\0') {
            break;
        }
    }
}

void InstIdConfigC::setToSerialNo()
{
    unsigned long serialNo = 0;
    if (!readSerialNo(serialNo)) {
        std::fill(std::begin(m_wszId), std::end(m_wszId), u'\0');
        return;
    }
    char text[16];
    // Leading zeros keep the text at four digits: serial number 1230042 gives 0042.
    std::snprintf(text, sizeof text, "%04lu", serialNo % 10000);
    setInstrumentId(text);
}

bool InstIdConfigC::equalSerialNo() const
{
    unsigned long serialNo = 0;
    if (!readSerialNo(serialNo)) {
        return false;
    }
    char text[16];
    std::snprintf(text, sizeof text, "%4lu", serialNo % 10000);
    char16_t wide[ID_LENGTH] = {};
    BSS_UTI_AsciiToWChar(wide, text, ID_LENGTH - 1);
    return BSS_UTI_wcscmp(wide, m_wszId) == 0;
}

long InstIdConfigC::get(ConfigSetProxyPtrT proxy)
{
    const long rc = CommonConfigC::get(proxy);
    // Done after the base has loaded the item, and whatever its result; the result returned is
    // still the base's.
    if (m_wszId[0] == u'\0') {
        setToSerialNo();
    }
    return rc;
}

long InstIdConfigC::activate(ConfigSetProxyPtrT proxy, bool notify)
{
    // Blanked before the base call, so that the base already works with the empty id. This
    // object's id stays empty afterwards until it is set or read again.
    if (equalSerialNo()) {
        std::fill(std::begin(m_wszId), std::end(m_wszId), u'\0');
    }
    return CommonConfigC::activate(proxy, notify);
}

void InstIdConfigC::fields(RecordArchiveC& archive)
{
    archive.text(m_wszId);
}

long InstIdConfigC::serialize2Buffer(unsigned short& length, unsigned char* buffer)
{
    return writeRecord(*this, 0, 1, MIN_ROOM, length, buffer);
}

long InstIdConfigC::deserializeFromBuffer(unsigned short length, const unsigned char* buffer)
{
    // Reading demands the same 40 bytes as writing, although the record itself takes 12.
    if (length < MIN_ROOM) {
        return CPI::RC_IVPARAM;
    }
    if (buffer[0] != 0 || buffer[1] != 1) {
        return CPI::RC_NOTOK;
    }
    return readFields(*this, length, buffer);
}

long InstIdConfigC::activateInSystem(SYS::CommonSystemConfigSetC*)
{
    CommonConfiguratorC* configurator = getCommonConfigurator();
    if (configurator == nullptr) {
        SYS_panicDbg("pCommonConfig != 0", SYS_PANIC_TYPE, 0, 0, __FILE_NAME__, __LINE__);
        return CPI::RC_NOTOK;
    }
    // The id is resolved in a local copy; filling the member instead would lose the empty id that
    // stands for the serial number.
    char16_t id[ID_LENGTH];
    std::copy(std::begin(m_wszId), std::end(m_wszId), id);
    if (id[0] == u'\0') {
        // A temporary item forms the serial-number text. If the number cannot be read, the id
        // handed on stays empty.
        InstIdConfigC serial;
        serial.setToSerialNo();
        std::copy(std::begin(serial.m_wszId), std::end(serial.m_wszId), id);
    }
    configurator->getIdGeneratorCollection()->setIntrumentId(id);
    // The receiver's job logging takes the id; the common configurator has
    // none to give it to (RC_NOTOK), and the item is in force either way.
    (void)configurator->setInstrumentId(id);
    return CPI::RC_OK;
}

} // namespace CCF
