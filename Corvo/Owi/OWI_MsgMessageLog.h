#pragma once
// The receiver's message log ("MSG", text only): paged through on request
// for the port's utility manager, up to five entries a page, newest first;
// or, made by the message table with rate 201, each new entry as the
// logger records it.
#include "Owi/OWI_Message.h"
#include "Owi/OWI_MessageFactory.h"
#include "Owi/OWI_MessageRecords.h"

#include <memory>

namespace CDT::LOG {
class MessageLoggerC;
}

namespace OWI {

class MsgMessageLogC : public MsgBaseC {
public:
    // Page requests.
    enum PageRequestT : unsigned char { PAGE_FROM_NEWEST = 0, PAGE_NEXT = 1, PAGE_AGAIN = 2, PAGE_FORGET = 3 };

    // Always enabled; with rate 201 it listens to the message logger.
    MsgMessageLogC(bool binary, unsigned char msgId, unsigned char rate, SubControllerC* subController);
    ~MsgMessageLogC() override;

    // The newest entry as a page of its own (page flag 2, one entry). RC_OK
    // when it went out; RC_NA when the log is empty (nothing sent); the
    // encoder's or writer's failure otherwise.
    long request(unsigned short event, unsigned long param) override;
    // Pages through the log (PageRequestT). RC_OK when the page went out or
    // nothing was to be sent (PAGE_FORGET); RC_IVPARAM for an unknown
    // request; the encoder's or writer's failure otherwise.
    [[nodiscard]] long page(unsigned char requestType);
    // Forgets the paging position.
    void clear() { m_sent = 0; }
    [[nodiscard]] long output() override;
    void detach() override;

    // The message table's output of the class.
    static std::unique_ptr<MsgBaseC> create(const MsgSetupT& setup);

    const MessageLogPageT& getPage() const { return m_page; }
    unsigned getEntriesSent() const { return m_sent; }

private:
    // Reads the log's entry `index` (0 the newest) into the page's entry
    // `slot`; an entry the logger cannot read stays empty.
    void readEntry(CDT::LOG::MessageLoggerC& logger, unsigned index, unsigned slot);

    MessageLogPageT m_page;
    // Entries sent in the current paging run.
    unsigned m_sent = 0;
};

} // namespace OWI
