#pragma once
// The real-time status output ("RTD", text only): one entry per active
// correction link with its counter and quality. On new data (rate 201) it
// follows the status controller's real-time subject; at any other rate it
// is sent periodically.
#include "Owi/OWI_Message.h"
#include "Owi/OWI_MessageFactory.h"
#include "Owi/OWI_MessageRecords.h"

#include <memory>

namespace OWI {

class MsgRealTimeStatusC : public MsgBaseC {
public:
    MsgRealTimeStatusC(bool binary, unsigned char msgId, unsigned char rate, SubControllerC* subController,
                       bool active);
    ~MsgRealTimeStatusC() override;

    static std::unique_ptr<MsgBaseC> create(const MsgSetupT& setup);
    static void rerate(MsgBaseC& message, const MsgSetupT& setup);

    // Collects the entries and sends them; RC_FATAL without status controller.
    long request(unsigned short event, unsigned long param) override;
    [[nodiscard]] long output() override;
    void detach() override;
    // Follows the subject for rate 201, else is scheduled at the rate.
    void setRate(unsigned char rate);

    const RealTimeStatusRecT& getRecord() const { return m_record; }

private:
    void attach();

    RealTimeStatusRecT m_record;
    bool m_attached = false;
};

} // namespace OWI
