#pragma once
// The receiver's time, initial position and instrument id ("INI", QX2
// class 133), answered once for a get request: the current date and time
// in UTC, the time-zone code of the time item, the initial coordinates of
// the status controller and the instrument id. Without initial coordinates
// the position part is left out (part flags 5 instead of 7).
#include "Owi/OWI_Message.h"
#include "Owi/OWI_Requests.h"

namespace OWI {

class MsgTimeDateInitialPosC : public MsgBaseC {
public:
    MsgTimeDateInitialPosC(bool binary, unsigned char msgId, unsigned char rate, SubControllerC* subController,
                           bool active);

    // RC_OK also when inactive (nothing sent); the failure when the record
    // did not go out.
    long request(unsigned short event, unsigned long param) override;
    [[nodiscard]] long output() override;

    const IniRequestT& getRecord() const { return m_record; }

private:
    IniRequestT m_record;
};

} // namespace OWI
