#pragma once
// Where event-triggered NMEA sentences take their position from: survey
// events announced on a subject (event value 0 or 1) and the position and
// measurement data kept for a log slot when the event happened.
#include "Pos/Pos_Ctl/POS_Position.h"

namespace BSS::TSK {
class SubjectC;
}

namespace OWI::NMEA {

class EventPositionSourceI {
public:
    // The slot of the survey log.
    static constexpr unsigned char SURVEY_SLOT = 10;

    virtual ~EventPositionSourceI() = default;
    virtual BSS::TSK::SubjectC* getSubject() = 0;
    // 0 with the slot's position and data copied out; anything else when
    // the slot holds none.
    virtual long readEventPosition(unsigned char slot, POS::PositionC* position, POS::GPSMeasDataC* meas) = 0;
};

} // namespace OWI::NMEA
