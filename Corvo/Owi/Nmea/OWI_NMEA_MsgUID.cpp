/*
 * Sends the two user identifications of one real-time input entry as a UID sentence. The
 * constructor copies them out of the configuration once, so an existing message does not notice a
 * later change of the entry. On a request the activity of the real-time inputs is checked against
 * the configuration as it is then, and output() frames and writes the stored texts.
 */
#include "Owi/Nmea/OWI_NMEA_MsgUID.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_CommonStatusController.h"
#include "Owi/Nmea/OWI_NMEA_Encoder.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Qcf/QCF_RtmeConfig.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace OWI::NMEA {

namespace {

// The real-time input item as the current set holds it; false without a configurator.
bool readRealTimeInputs(SubControllerC& subController, QCF::RtmeInConfigC& item)
{
    // The configurator is tested first, so the item is not read without one.
    return subController.getContainer().getConfigurator() != nullptr && item.get() == CPI::RC_OK;
}

// Empty text passes, so a message without identifications still sends "$GPUID,".
bool textBreaksSentence(const char* text)
{
    return std::any_of(text, text + std::strlen(text), [](char c) {
        return c == ',' || c == '*' || c == '\r' || c == '\n';
    });
}

} // namespace

bool isRealTimeInputActive(SubControllerC& subController)
{
    QCF::RtmeInConfigC item;
    if (!readRealTimeInputs(subController, item)) {
        return false;
    }
    CSC::CommonStatusControllerC* status = subController.getContainer().getStatusController();
    // One matching entry is enough, and it need not be the entry whose identifications are sent.
    // Without a status controller an NTRIP entry does not count, while caster type 0 needs no
    // online check.
    for (const QCF::RtmeInConfigItemC& entry : item.m_vecItems) {
        if (!entry.isActive()) {
            continue;
        }
        if (entry.m_ucCasterType == 0 ||
            (entry.m_ucCasterType == QCF::CASTER_NTRIP && status != nullptr && status->isNtripClientOnline())) {
            return true;
        }
    }
    return false;
}

MsgUIDC::MsgUIDC(unsigned char msgId, unsigned char rate, SubControllerC* subController, bool active,
                 unsigned long entryNumber, bool requireActiveInput)
    : MsgBaseC(false, msgId, rate, subController, active), m_requireActiveInput(requireActiveInput)
{
    QCF::RtmeInConfigC item;
    // Entry numbers count from 0: with two entries 0 and 1 are accepted, and 2 leaves both texts
    // empty.
    if (subController != nullptr && readRealTimeInputs(*subController, item) && entryNumber < item.m_vecItems.size()) {
        const QCF::RtmeInConfigItemC& entry = item.m_vecItems[entryNumber];
        // The precision of 16 cuts longer text and also keeps the read within 16 characters if the
        // source has no NUL.
        std::snprintf(m_userId1, sizeof m_userId1, "%.*s", int(sizeof m_userId1 - 1), entry.m_szUserId1);
        std::snprintf(m_userId2, sizeof m_userId2, "%.*s", int(sizeof m_userId2 - 1), entry.m_szUserId2);
    }
    scheduleNextOutput();
}

std::unique_ptr<MsgBaseC> MsgUIDC::create(const MsgSetupT& setup)
{
    return std::make_unique<MsgUIDC>(setup.msgId, setup.rate, setup.subController, setup.active, setup.parameter, true);
}

long MsgUIDC::request(unsigned short, unsigned long)
{
    // The input check is made only here; a direct call of output() sends without it.
    if (!isActive() || (m_requireActiveInput && !isRealTimeInputActive(*getSubController()))) {
        return CPI::RC_OK;
    }
    return output();
}

long MsgUIDC::output()
{
    if (!isActive()) {
        return CPI::RC_OK;
    }
    if (textBreaksSentence(m_userId1) || textBreaksSentence(m_userId2)) {
        return CPI::RC_IVPARAM;
    }
    // The body needs at most 16 + 1 + 16 = 33 characters and the NUL of snprintf, which is exactly
    // 2 * USER_ID_SIZE = 34.
    char buffer[EncoderC::TALKER_BODY_OFFSET + 2 * USER_ID_SIZE + EncoderC::TRAILER_SIZE];
    const int body = std::snprintf(buffer + EncoderC::TALKER_BODY_OFFSET,
                                   sizeof buffer - EncoderC::TALKER_BODY_OFFSET - EncoderC::TRAILER_SIZE, "%s,%s",
                                   m_userId1, m_userId2);
    const unsigned short length = EncoderC::frameSentence(
        "UID", false, static_cast<unsigned short>(EncoderC::TALKER_BODY_OFFSET + body), buffer, sizeof buffer);
    return sentResult(false, getSubController()->getTextEncoder().writeSentence(buffer, length));
}

} // namespace OWI::NMEA
