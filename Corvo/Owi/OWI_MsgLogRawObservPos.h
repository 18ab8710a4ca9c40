#pragma once
// The raw-data logging session read back (the LOG pair 250/134): logging
// and automatic logging rates, memory, split interval, job name,
// instrument id and antenna height, in the layout of the request that sets
// them. Scheduled at its rate or sent once.
#include "Owi/OWI_Message.h"
#include "Owi/OWI_Requests.h"

namespace OWI {

class MsgLogRawObservPosC : public MsgBaseC {
public:
    MsgLogRawObservPosC(bool binary, unsigned char msgId, unsigned char rate, SubControllerC* subController,
                        bool active);

    // Reads the logging items and the survey information of the logging
    // manager and sends them; RC_NOTOK (nothing sent) without the survey
    // information.
    long request(unsigned short event, unsigned long param) override;
    [[nodiscard]] long output() override;

    const LogRequestT& getRecord() const { return m_record; }

private:
    LogRequestT m_record;
};

} // namespace OWI
