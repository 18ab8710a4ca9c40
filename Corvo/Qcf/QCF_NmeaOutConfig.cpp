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

constexpr unsigned char RECORD_VERSION = 6;
constexpr unsigned short MESSAGE_RECORD = 17;
constexpr unsigned short ENTRY_RECORD = 3 + 3 + NmeaOutConfigItemC::MESSAGE_COUNT * MESSAGE_RECORD;
constexpr unsigned short ITEM_RECORD = 3 + NmeaOutConfigC::MAX_ENTRIES * ENTRY_RECORD;
static_assert(ITEM_RECORD <= NmeaOutConfigC::MIN_ROOM);

// Sentence types in the order of an entry's records: 11 has none.
constexpr uint8_t MESSAGE_TYPES[NmeaOutConfigItemC::MESSAGE_COUNT] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 12, 13};
const char* const SENTENCE_NAMES[] = {"GGA", "GGK", "GGK_PT", "GGQ", "GLL", "GNS", "GSA",
                                      "GSV", "LLK", "LLQ",    "RMC", "VTG", "ZDA"};
// Users of a port that the NMEA output may share it with lie outside.
constexpr unsigned long NMEA_EXCLUSIVE_USERS = 0x00FFFFB7;

bool knownType(uint8_t type)
{
    return type >= 1 && type <= std::size(SENTENCE_NAMES);
}

void outMessage(unsigned char*& cursor, const NmeaMessageCfgT& message)
{
    REC::outFlag(cursor, message.use);
    BSS::BIO::outUint8_t(cursor, message.outputTrigger);
    BSS::BIO::outUint8_t(cursor, message.pointType);
    BSS::BIO::outUint32_t(cursor, message.outputDelay);
    BSS::BIO::outUint32_t(cursor, message.rate);
    BSS::BIO::outUint8_t(cursor, message.coordQualityControl);
    BSS::BIO::outFloat(cursor, message.maxCoordQuality);
    BSS::BIO::outUint8_t(cursor, knownType(message.type) ? message.type : 0);
}

NmeaMessageCfgT inMessage(const unsigned char*& cursor)
{
    NmeaMessageCfgT message;
    message.use = REC::inFlag(cursor);
    message.outputTrigger = *cursor++;
    message.pointType = *cursor++;
    message.outputDelay = BSS::BIO::inUint32_t(cursor);
    message.rate = BSS::BIO::inUint32_t(cursor);
    message.coordQualityControl = *cursor++;
    message.maxCoordQuality = BSS::BIO::inFloat(cursor);
    message.type = *cursor++;
    return message;
}

void outEntry(unsigned char*& cursor, const NmeaOutConfigItemC& entry)
{
    REC::outInterface(cursor, entry);
    std::memcpy(cursor, entry.m_acTalker, sizeof(entry.m_acTalker));
    cursor += sizeof(entry.m_acTalker);
    for (const NmeaMessageCfgT& message : entry.m_aMessageCfg) {
        outMessage(cursor, message);
    }
}

// Reads into the working entry; a message record is kept only where its
// type is the one the entry holds at that position.
void inEntry(const unsigned char*& cursor, NmeaOutConfigItemC& entry)
{
    REC::inInterface(cursor, entry);
    std::memcpy(entry.m_acTalker, cursor, sizeof(entry.m_acTalker));
    entry.m_acTalker[sizeof(entry.m_acTalker) - 1] = '\0';
    cursor += sizeof(entry.m_acTalker);
    for (NmeaMessageCfgT& held : entry.m_aMessageCfg) {
        const NmeaMessageCfgT read = inMessage(cursor);
        if (read.type != 0 && read.type == held.type) {
            held = read;
        }
    }
}

} // namespace

const char* NmeaMessageCfgT::getName() const
{
    return knownType(type) ? SENTENCE_NAMES[type - 1] : "---";
}

void NmeaOutConfigItemC::setOwnDefaults()
{
    std::memcpy(m_acTalker, "GP", 3);
    for (unsigned i = 0; i < MESSAGE_COUNT; ++i) {
        m_aMessageCfg[i] = NmeaMessageCfgT{};
        m_aMessageCfg[i].type = MESSAGE_TYPES[i];
    }
}

NmeaOutConfigC::NmeaOutConfigC()
{
    setMasterConfig(&USR::CorvoUserConfigSetC::m_oNmeaOutConfig);
}

long NmeaOutConfigC::serialize2Buffer(unsigned short& length, unsigned char* buffer)
{
    if (length < MIN_ROOM) {
        return CPI::RC_IVPARAM;
    }
    const auto count = static_cast<unsigned char>(std::min<size_t>(m_vecItems.size(), MAX_ENTRIES));
    unsigned char* cursor = buffer;
    REC::outHeader(cursor, RECORD_VERSION);
    BSS::BIO::outUint8_t(cursor, count);
    const NmeaOutConfigItemC filler;
    for (unsigned i = 0; i < MAX_ENTRIES; ++i) {
        outEntry(cursor, i < count ? m_vecItems[i] : filler);
    }
    length = static_cast<unsigned short>(cursor - buffer);
    return CPI::RC_OK;
}

long NmeaOutConfigC::deserializeFromBuffer(unsigned short length, const unsigned char* buffer)
{
    if (length < MIN_ROOM) {
        return CPI::RC_IVPARAM;
    }
    if (buffer[0] != 0 || buffer[1] != RECORD_VERSION) {
        return CPI::RC_NOTOK;
    }
    const unsigned char count = std::min<unsigned char>(buffer[2], MAX_ENTRIES);
    const unsigned char* cursor = buffer + 3;
    NmeaOutConfigItemC working;
    for (unsigned i = 0; i < count; ++i) {
        inEntry(cursor, working);
        m_vecItems.push_back(working);
    }
    return CPI::RC_OK;
}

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
            if (message.type == NmeaOutConfigItemC::TYPE_ZDA && message.use && message.outputTrigger != 0) {
                return CPI::RC_NOTOK;
            }
        }
        for (size_t later = i + 1; later < m_vecItems.size(); ++later) {
            if (m_vecItems[later].isActive() && m_vecItems[later].getPort() == entry.getPort()) {
                return CPI::RC_NOTOK;
            }
        }
        used |= set->IsPortUsed(entry.getPort());
    }
    return (used & NMEA_EXCLUSIVE_USERS) != 0 ? CPI::RC_NOTOK : CPI::RC_OK;
}

long NmeaOutConfigC::activateInSystem(USR::CorvoUserConfigSetC*)
{
    return CPI::RC_OK;
}

} // namespace QCF
