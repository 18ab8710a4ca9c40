/*
 * Keeps the settings of the NMEA sentences for each output port and moves them to and from the
 * item's record. Each entry holds a fixed array in which a position belongs to one sentence type,
 * set by the defaults and relied on when a record is read. The consistency check looks at the
 * entries first, then at the other users of their ports. Nothing is sent from here.
 */
#include "Qcf/QCF_NmeaOutConfig.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_CorvoConfigImpl.h"
#include "Qcf/QCF_ItemRecord.h"
#include "Qcf/QCF_NotifyConfigItem.h"
#include "Qcf/QCF_USR_CorvoUserConfigSet.h"

#include <algorithm>
#include <cstring>

namespace QCF {

template class CorvoConfigC<USR::CorvoUserConfigSetC, NmeaOutConfigC>;

namespace {

constexpr unsigned char NMEA_OUT_CONFIG_RECORD_VERSION = 6;

// Sentence types in the order of an entry's records: 11 has none.
constexpr uint8_t MESSAGE_TYPES[NmeaOutConfigItemC::MESSAGE_COUNT] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13};
// Indexed by type - 1, so the order must follow the type numbers: 1 is GGA, 13 is ZDA. Type 11 has
// a name here although no entry holds a position for it.
const char* const SENTENCE_NAMES[] = {"GGA", "GGK", "GGK_PT", "GGQ", "GLL", "GNS", "GSA",
                                      "GSV", "LLK", "LLQ",    "RMC", "VTG", "ZDA"};
// Users of a port that the NMEA output may share it with lie outside.
constexpr unsigned long NMEA_EXCLUSIVE_USERS = 0x00FFFFB7;

bool knownType(uint8_t type)
{
    return type >= 1 && type <= std::size(SENTENCE_NAMES);
}

} // namespace

void NmeaMessageCfgT::fields(CCF::RecordArchiveC& archive)
{
    archive.field(use);
    archive.field(outputTrigger);
    archive.field(pointType);
    archive.field(outputDelay);
    archive.field(rate);
    archive.field(coordQualityControl);
    archive.field(maxCoordQuality);
    archive.field(type);
}

const char* NmeaMessageCfgT::getName() const
{
    return knownType(type) ? SENTENCE_NAMES[type - 1] : "---";
}

void NmeaOutConfigItemC::setOwnDefaults()
{
    // Three bytes, so that the terminating zero is copied too.
    std::memcpy(m_acTalker, "GP", 3);
    for (unsigned i = 0; i < MESSAGE_COUNT; ++i) {
        m_aMessageCfg[i] = NmeaMessageCfgT{};
        m_aMessageCfg[i].type = MESSAGE_TYPES[i];
    }
}

// A message record is read only into the position of its type; an unknown
// type is written as 0.
void NmeaOutConfigItemC::fields(CCF::RecordArchiveC& archive)
{
    InterfConfigItemC::fields(archive);
    archive.text(m_acTalker);
    for (NmeaMessageCfgT& held : m_aMessageCfg) {
        // Works on a copy for two reasons. When writing, the type can be replaced by 0 without
        // changing the entry. When reading, the fields are consumed even if the message is then
        // dropped, which keeps the next message at its right place in the record.
        NmeaMessageCfgT message = held;
        if (!archive.isReading() && !knownType(message.type)) {
            message.type = 0;
        }
        message.fields(archive);
        // A message for another type than the one held here is ignored and the held settings stay.
        // If position 0 holds type 1 and the record brings type 2 there, type 1 keeps its
        // settings.
        if (archive.isReading() && archive.isOk() && message.type != 0 && message.type == held.type) {
            held = message;
        }
    }
}

NmeaOutConfigC::NmeaOutConfigC()
{
    setMasterConfig(&USR::CorvoUserConfigSetC::m_oNmeaOutConfig);
}

void NmeaOutConfigC::fields(CCF::RecordArchiveC& archive)
{
    CCF::fixedList<MAX_ENTRIES>(archive, m_vecItems);
}

const REC::ItemFormatT NmeaOutConfigC::RECORD_FORMAT{{NMEA_OUT_CONFIG_RECORD_VERSION}, MIN_ROOM, MIN_ROOM};

unsigned long NmeaOutConfigC::IsPortUsed(unsigned char port)
{
    for (const NmeaOutConfigItemC& entry : m_vecItems) {
        if (entry.isActive() && entry.getPort() == port) {
            return PORT_USER;
        }
    }
    return 0;
}

long NmeaOutConfigC::checkDataConsistency(USR::CorvoUserConfigSetC* set)
{
    if (m_vecItems.size() > MAX_ENTRIES) {
        return CPI::RC_NOTOK;
    }
    unsigned long used = 0;
    for (size_t i = 0; i < m_vecItems.size(); ++i) {
        const NmeaOutConfigItemC& entry = m_vecItems[i];
        if (!entry.isActive()) {
            continue;
        }
        for (const NmeaMessageCfgT& message : entry.m_aMessageCfg) {
            // ZDA is accepted only with trigger 0; an unused ZDA message may hold another trigger.
            if (message.type == NmeaOutConfigItemC::TYPE_ZDA && message.use && message.outputTrigger != 0) {
                return CPI::RC_NOTOK;
            }
        }
        // Comparing with the later entries alone still covers each pair once. Two active entries
        // on one port are refused.
        for (size_t later = i + 1; later < m_vecItems.size(); ++later) {
            if (m_vecItems[later].isActive() && m_vecItems[later].getPort() == entry.getPort()) {
                return CPI::RC_NOTOK;
            }
        }
        used |= set->IsPortUsed(entry.getPort());
    }
    // The mask leaves out 0x8, the item's own bit, so an entry does not conflict with itself. A
    // meteo sensor's 0x2 lies inside it and fails the check.
    return (used & NMEA_EXCLUSIVE_USERS) != 0 ? CPI::RC_NOTOK : CPI::RC_OK;
}

long NmeaOutConfigC::activateInSystem(USR::CorvoUserConfigSetC*)
{
    return CPI::RC_OK;
}

} // namespace QCF
