/*
 * Holds, stores and applies the settings of a text input on a serial port. fields() walks the
 * members in their stored order and serves writing and reading alike, by way of writeRecord and
 * readFields. On activation the base class calls checkDataConsistency() first, which refuses a
 * port that another item uses, and then activateInSystem(), which builds an input controller from
 * the active patterns and hands it to the interface controller.
 */
#include "Ccf/CCF_AsciiInputConfig.h"

#include "Ccf/CCF_CommonConfigImpl.h"
#include "Ccf/CCF_RecordArchive.h"
#include "Ccf/CCF_USR_CommonUserConfigSet.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Cdv/Cdv_Asc/CDV_ASC_AsciiInputController.h"
#include "os/FixedText.h"

#include <cstring>
#include <memory>

namespace CCF {

// Active, flag and value take one byte each and the two texts 20 each: 3 + 2 * 20 = 43.
static_assert(AsciiInputConfigC::PATTERN_SIZE == 3 + 2 * AsciiInputConfigC::TEXT_SIZE, "pattern record");
static_assert(AsciiInputConfigC::SERIAL_SIZE <= AsciiInputConfigC::ROOM, "the room holds the record");
// The 6 bytes are the two leading bytes that deserializeFromBuffer() checks, then enabled, port,
// trigger and the pattern count: 6 + 4 * 43 = 178.
static_assert(AsciiInputConfigC::SERIAL_SIZE == 6 + AsciiInputConfigC::PATTERN_COUNT * AsciiInputConfigC::PATTERN_SIZE,
              "ASCII input record");

template class CommonConfigC<USR::CommonUserConfigSetC, AsciiInputConfigC>;

// The pointer to member tells the base class where a user set keeps its master copy of this item.
AsciiInputConfigC::AsciiInputConfigC() : CommonConfigC(&USR::CommonUserConfigSetC::m_oAsciiInputConfig) {}

void AsciiInputConfigC::setDefault()
{
    m_bEnabled = false;
    m_uiPort = 0;
    m_uiTrigger = 1;
    for (PatternT& pattern : m_patterns) {
        pattern = PatternT{};
    }
}

void AsciiInputConfigC::setPattern(unsigned index, bool active, const char* label, const char* regex, bool flag,
                                   unsigned char value)
{
    PatternT& pattern = getPattern(index);
    pattern.active = active;
    OS::copyText(pattern.label, label);
    OS::copyText(pattern.regex, regex);
    pattern.flag = flag;
    pattern.value = value;
}

// Every pattern is written; reading takes the counted ones (at most
// PATTERN_COUNT) over the patterns held.
void AsciiInputConfigC::fields(RecordArchiveC& archive)
{
    archive.field(m_bEnabled);
    archive.field(m_uiPort);
    archive.field(m_uiTrigger);
    // Writing stores this 4; reading replaces it with the stored count, hence the second limit in
    // the loop. A stored 2 overwrites the first two patterns only, a stored 9 stops after four.
    uint8_t count = PATTERN_COUNT;
    archive.field(count);
    for (unsigned i = 0; i < count && i < PATTERN_COUNT; ++i) {
        PatternT& pattern = m_patterns[i];
        archive.field(pattern.active);
        archive.text(pattern.label);
        archive.text(pattern.regex);
        archive.field(pattern.flag);
        archive.field(pattern.value);
    }
}

long AsciiInputConfigC::serialize2Buffer(unsigned short& length, unsigned char* buffer)
{
    return writeRecord(*this, 0, 1, ROOM, length, buffer);
}

// The room required holds the whole record, patterns included.
long AsciiInputConfigC::deserializeFromBuffer(unsigned short length, const unsigned char* buffer)
{
    // A bare record of 178 bytes is refused, because 208 are required. The test also has to come
    // before the two leading bytes are read.
    if (length < ROOM) {
        return CPI::RC_IVPARAM;
    }
    if (buffer[0] != 0 || buffer[1] != 1) {
        return CPI::RC_NOTOK;
    }
    return readFields(*this, length, buffer);
}

unsigned long AsciiInputConfigC::IsPortUsed(unsigned char port)
{
    return m_bEnabled && m_uiPort == port ? PORT_USE_BIT : 0;
}

long AsciiInputConfigC::checkDataConsistency(USR::CommonUserConfigSetC* set)
{
    if (!m_bEnabled) {
        return CPI::RC_OK;
    }
    if (set == nullptr) {
        return CPI::RC_NA;
    }
    // The set's answer can include this item's own bit, so that bit is masked out: 0x40 alone
    // passes, 0x41 is a conflict.
    return (set->IsPortUsed(m_uiPort) & ~PORT_USE_BIT) != 0 ? CPI::RC_NOTOK : CPI::RC_OK;
}

long AsciiInputConfigC::activateInSystem(USR::CommonUserConfigSetC*)
{
    ITF::CommonInterfControllerC* interfaces = getInterfaceController("pConfig", "poInterfaceController");
    if (interfaces == nullptr) {
        return CPI::RC_NOTOK;
    }
    // Removal comes first, so that disabling the item also takes down the input from an earlier
    // activation.
    interfaces->removeInterfaces(INTERFACE_KIND);
    if (!m_bEnabled) {
        return CPI::RC_OK;
    }
    auto input = std::make_unique<CDV::ASC::AsciiInputControllerC>(m_uiPort, interfaces->getCommonDeviceDataController());
    bool handed = false;
    for (unsigned i = 0; i < PATTERN_COUNT; ++i) {
        PatternT pattern = m_patterns[i];
        if (!pattern.active) {
            continue;
        }
        if (const long rc = input->SetRegex(static_cast<unsigned char>(i + 1), pattern.regex, pattern.label,
                                            pattern.flag, pattern.value);
            rc != CPI::RC_OK) {
            // The unique_ptr deletes the half-built input here and on the other early returns.
            return rc;
        }
        handed = true;
    }
    // An enabled item without an active pattern succeeds, but attaches nothing.
    if (!handed) {
        return CPI::RC_OK;
    }
    input->SetTrigger(m_uiTrigger);
    if (const long rc = interfaces->attachInterface(m_uiPort, input.get()); rc != CPI::RC_OK) {
        return rc;
    }
    input.release(); // the interface controller owns it now
    return CPI::RC_OK;
}

} // namespace CCF
