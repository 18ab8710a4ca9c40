#pragma once
// The raw-data log's file options read back (the CMD pair 250/176): file
// splitting, automatic deletion and the option flag, in the layout of the
// request that sets them. Scheduled at its rate or sent once.
#include "Owi/OWI_Message.h"
#include "Owi/OWI_Requests.h"

namespace OWI {

class MsgConfigMeasurementDataC : public MsgBaseC {
public:
    MsgConfigMeasurementDataC(bool binary, unsigned char msgId, unsigned char rate, SubControllerC* subController,
                              bool active);

    // Reads the raw-data log item and sends its options; RC_NOTOK (nothing
    // sent) when an enabled split interval or deletion age has no index in
    // its table.
    long request(unsigned short event, unsigned long param) override;
    [[nodiscard]] long output() override;

    const CmdRequestT& getRecord() const { return m_record; }

private:
    CmdRequestT m_record;
};

} // namespace OWI
