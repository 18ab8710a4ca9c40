/*
 * Answers questions about antenna height and antenna type in two stages. request() gathers the
 * values into m_record, from the configuration or, for the other source, from the reference
 * position or the real-time input, and then calls output(), which hands the record to the port's
 * binary or text encoder. Data that cannot be obtained ends request() before output(), so no
 * half-filled answer goes out. output() gathers nothing itself: called alone, it sends what the
 * last request() left in m_record.
 */
#include "Owi/OWI_MsgAntenna.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Bss/Bss_Uti/BSS_UTI_WString.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/Nmea/OWI_NMEA_Encoder.h"
#include "Owi/OWI_QX2_Encoder.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Pos/Pos_Ref/POS_REF_Data.h"
#include "Qcf/QCF_AntennaConfig.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qcf/QCF_RtmeConfig.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaData.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaProxy.h"
#include "Qcf/Qcf_Ant/QCF_ANT_AntennaProxyCollection.h"

#include <algorithm>
#include <cstring>

namespace OWI {

namespace {

// Both request() methods treat a source other than 0 as the reference, and the answer carries 0 or
// 1 instead of the raw value: a source of 5 is reported as 1.
enum : uint8_t { SOURCE_CONFIGURED = 0, SOURCE_REFERENCE = 1 };
constexpr uint32_t ANY_STATION = 0;
constexpr uint8_t AS_STORED = 0;
// The antenna identifier a client sees, in characters.
constexpr size_t ANTENNA_ID_LENGTH = 16;

// A configuration item the answer cannot do without.
template <class Item>
bool readNeededItem(Item& item)
{
    if (item.get() != CPI::RC_OK) {
        SYS_PANIC("rc == RC_OK:%lx, %lx", 0, 0);
        return false;
    }
    return true;
}

} // namespace

// --- MsgAntennaHeightC -----------------------------------------------------

MsgAntennaHeightC::MsgAntennaHeightC(bool binary, unsigned char msgId, unsigned char rate,
                                     SubControllerC* subController, bool active, unsigned char source)
    : MsgBaseC(binary, msgId, rate, subController, active), m_source(source)
{
    scheduleNextOutput();
}

long MsgAntennaHeightC::request(unsigned short, unsigned long)
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    // Starting from a fresh record keeps values of an earlier answer out of this one.
    m_record = AhtRequestT();
    m_record.binary = isBinary() ? 1 : 0;
    if (m_source == SOURCE_CONFIGURED) {
        QCF::AntennaConfigC item;
        if (!readNeededItem(item)) {
            return CPI::RC_NOTOK;
        }
        m_record.source = SOURCE_CONFIGURED;
        m_record.height = item.getStaticHeight().height;
        m_record.heightKind = item.getStaticHeight().vertical ? 1 : 0;
        return output();
    }
    POS_REF_POINT reference{};
    // The order matters: valid1 can be relied on only after the read has succeeded. A position can
    // exist without a height, hence the second test.
    if (POS_REF_GetPosition(ANY_STATION, AS_STORED, &reference) != CPI::RC_OK ||
        (reference.point.valid1 & POS_V1_ANT_HEIGHT) == 0) {
        return CPI::RC_NOTOK;
    }
    m_record.source = SOURCE_REFERENCE;
    m_record.height = reference.point.ant_height;
    m_record.heightKind = reference.point.ant_height_kind;
    return output();
}

long MsgAntennaHeightC::output()
{
    // An inactive output counts as done, not as failed. The test is repeated here because output()
    // can be called without request().
    if (!isActive()) {
        return CPI::RC_OK;
    }
    SubControllerC& port = *getSubController();
    return sentResult(isBinary(), isBinary() ? port.getQX2Encoder().writeAntennaHeight(m_record)
                                             : port.getTextEncoder().encodeAHT(m_record));
}

// --- MsgAntennaTypeC -------------------------------------------------------

MsgAntennaTypeC::MsgAntennaTypeC(bool binary, unsigned char msgId, unsigned char rate, SubControllerC* subController,
                                 bool active, unsigned char source)
    : MsgBaseC(binary, msgId, rate, subController, active), m_source(source)
{
    scheduleNextOutput();
}

long MsgAntennaTypeC::request(unsigned short, unsigned long)
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    QCF::CorvoConfiguratorC* configurator = getSubController()->getContainer().getConfigurator();
    QCF::ANT::AntennaProxyCollectionC* antennas =
        configurator != nullptr ? configurator->getAntennaProxyCollection() : nullptr;
    if (antennas == nullptr) {
        return CPI::RC_NOTOK;
    }
    // The buffer starts zeroed and the copies below are limited to one less than its length, so a
    // name that is too long is cut and still ends in a zero.
    char16_t name[CDT::FIL::ANTENNA_NAME_LENGTH] = {};
    if (m_source != SOURCE_CONFIGURED) {
        QCF::RtmeInConfigC input;
        if (!readNeededItem(input)) {
            return CPI::RC_NOTOK;
        }
        // front() on an empty list is undefined, so this test has to come first. With several
        // inputs the first one decides.
        if (input.m_vecItems.empty()) {
            return CPI::RC_NOTOK;
        }
        BSS_UTI_wcsncpy(name, input.m_vecItems.front().m_wszRefAntennaName, CDT::FIL::ANTENNA_NAME_LENGTH - 1);
    } else {
        QCF::AntennaConfigC item;
        if (!readNeededItem(item)) {
            return CPI::RC_NOTOK;
        }
        BSS_UTI_wcsncpy(name, item.getRoverAntennaName(), CDT::FIL::ANTENNA_NAME_LENGTH - 1);
    }
    const QCF::ANT::AntennaProxyPtrT antenna = antennas->findByName(name);
    // An unknown name and an antenna without data both end up as null here and take the same way
    // out.
    QCF::ANT::AntennaDataC* data = antenna ? antenna->getData() : nullptr;
    if (data == nullptr) {
        return CPI::RC_NOTOK;
    }
    const CDT::FIL::AntennaT& entry = *data->getRecord();
    m_record = AntRequestT();
    m_record.binary = isBinary() ? 1 : 0;
    m_record.target = m_source != SOURCE_CONFIGURED ? SOURCE_REFERENCE : SOURCE_CONFIGURED;
    BSS_UTI_WCharToAscii(entry.header.name, m_record.name, sizeof m_record.name - 1);
    // strnlen stops at 16 characters even if the stored text has no terminator there. No
    // terminator is copied, so the end of the text rests on the record having just been reset.
    std::memcpy(m_record.secondName, entry.header.text2, strnlen(entry.header.text2, ANTENNA_ID_LENGTH));
    // The values a client sets the antenna with: the two offsets, then the
    // constant phase-centre offsets of both frequencies.
    m_record.values[0] = entry.offset.height1;
    m_record.values[1] = entry.offset.height2;
    // The copy starts at index 2, so values needs room for two entries more than the phase-centre
    // array has.
    std::copy(std::begin(entry.phaseCenter.constOffset.offset), std::end(entry.phaseCenter.constOffset.offset),
              m_record.values + 2);
    return output();
}

long MsgAntennaTypeC::output()
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    SubControllerC& port = *getSubController();
    return sentResult(isBinary(), isBinary() ? port.getQX2Encoder().writeAntennaType(m_record)
                                             : port.getTextEncoder().encodeANT(m_record));
}

} // namespace OWI
