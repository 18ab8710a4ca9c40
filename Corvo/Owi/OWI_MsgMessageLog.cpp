/*
 * Sends entries of the system's message log in two ways. request() sends the entry at index 0
 * alone, marked as new, while page() walks through the log in blocks and remembers in m_sent how
 * far it has come. Both fill the same page record through readEntry(), and output() encodes
 * whatever that record holds.
 */
#include "Owi/OWI_MsgMessageLog.h"

#include "Cdt/CDT_LOG_MessageLogger.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Owi/Nmea/OWI_NMEA_Encoder.h"
#include "Owi/OWI_Message.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_Types.h"

#include <algorithm>

namespace OWI {

namespace {

// Page flags.
constexpr uint8_t MORE_MAY_FOLLOW = 0;
constexpr uint8_t LAST_PAGE = 1;
constexpr uint8_t NEW_ENTRY = 2;

CDT::LOG::MessageLoggerC* messageLogger()
{
    return CMN::CommonSystemAccessorC::getMessageLogger();
}

// A logged text is free text; the characters that would end its field or
// the sentence become blanks, as the logger does with line breaks.
void makeCarriable(char* text)
{
    for (char* c = text; *c != '\0'; ++c) {
        if (*c == ',' || *c == '*' || *c == '\r' || *c == '\n') {
            *c = ' ';
        }
    }
}

} // namespace

MsgMessageLogC::MsgMessageLogC(bool binary, unsigned char msgId, unsigned char rate, SubControllerC* subController)
    : MsgBaseC(binary, msgId, rate, subController, true)
{
    // Only the on-new-data form listens to the logger; with any other rate the observer stays
    // unattached.
    if (rate == RATE_ON_NEW_DATA) {
        if (CDT::LOG::MessageLoggerC* logger = messageLogger()) {
            m_eventObserver.attach(logger->GetMessageLogSubject());
        }
    }
}

MsgMessageLogC::~MsgMessageLogC()
{
    MsgMessageLogC::detach();
    clear();
}

void MsgMessageLogC::detach()
{
    m_eventObserver.detach();
}

std::unique_ptr<MsgBaseC> MsgMessageLogC::create(const MsgSetupT& setup)
{
    return std::make_unique<MsgMessageLogC>(setup.binary, setup.msgId, setup.rate, setup.subController);
}

void MsgMessageLogC::readEntry(CDT::LOG::MessageLoggerC& logger, unsigned index, unsigned slot)
{
    MessageLogPageT::EntryT& entry = m_page.entry[slot];
    entry = MessageLogPageT::EntryT();
    // A failed read may have filled part of the entry, so it is reset again. The slot stays in the
    // page as an empty entry and is still counted.
    if (logger.getMsg(static_cast<unsigned char>(index), entry.time, entry.text) != CPI::RC_OK) {
        entry = MessageLogPageT::EntryT();
        return;
    }
    makeCarriable(entry.text);
}

long MsgMessageLogC::request(unsigned short, unsigned long)
{
    CDT::LOG::MessageLoggerC* logger = messageLogger();
    // A missing logger and an empty log both give RC_NA with nothing sent; page() instead answers
    // them with an empty last page.
    if (logger == nullptr || logger->getMsgCnt() == 0) {
        return CPI::RC_NA;
    }
    m_page = MessageLogPageT();
    m_page.pageFlag = NEW_ENTRY;
    m_page.count = 1;
    readEntry(*logger, 0, 0);
    return output();
}

long MsgMessageLogC::page(unsigned char requestType)
{
    switch (requestType) {
    // Sends the stored page again without reading the log or moving m_sent, which lets a client
    // recover a lost page.
    case PAGE_AGAIN:
        return output();
    case PAGE_FORGET:
        clear();
        return CPI::RC_OK;
    case PAGE_FROM_NEWEST:
        clear();
        break;
    case PAGE_NEXT:
        break;
    default:
        return CPI::RC_IVPARAM;
    }
    CDT::LOG::MessageLoggerC* logger = messageLogger();
    const unsigned available = logger != nullptr ? logger->getMsgCnt() : 0;
    // The comparison guards the unsigned subtraction: with 3 entries available and 5 already sent
    // the count is 0 and does not wrap to a huge number. With 12 available and 10 sent, at most 2
    // are read.
    const unsigned count = available > m_sent ? std::min(available - m_sent, MessageLogPageT::MAX_ENTRIES) : 0;
    m_page = MessageLogPageT();
    for (unsigned i = 0; i < count; ++i) {
        readEntry(*logger, m_sent + i, i);
    }
    m_page.count = static_cast<uint8_t>(count);
    // A full page cannot tell whether it was the last. If the log ends exactly there, the client's
    // next request gets a page with count 0 and LAST_PAGE.
    m_page.pageFlag = count < MessageLogPageT::MAX_ENTRIES ? LAST_PAGE : MORE_MAY_FOLLOW;
    // Moves on before sending, so after a failed output the same entries come back through
    // PAGE_AGAIN, not PAGE_NEXT.
    m_sent += count;
    return output();
}

long MsgMessageLogC::output()
{
    // Log pages go out through the text encoder whatever the binary setting of the object.
    return sentResult(false, getSubController()->getTextEncoder().encodeMSG(m_page));
}

} // namespace OWI
