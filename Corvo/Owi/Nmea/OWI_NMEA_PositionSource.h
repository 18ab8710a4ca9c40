#pragma once
// Where event-triggered NMEA sentences take their position from: survey
// events announced on a subject (event value 0 or 1) and the position and
// measurement data kept for a log slot when the event happened.
#include "Pos/Pos_Ctl/POS_Position.h"

namespace BSS::TSK {
class SubjectC;
}
namespace DAT::MDB {
class MultiMDBControlC;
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

// The raw-data logging control as the event source: it announces every
// point stored in a log (event 0 for an automatic point, 1 for one the user
// took) and keeps the last point of each log slot.
class LoggedPointSourceC : public EventPositionSourceI {
public:
    explicit LoggedPointSourceC(DAT::MDB::MultiMDBControlC& logging) : m_logging(logging) {}

    BSS::TSK::SubjectC* getSubject() override;
    // RC_NOTOK for a slot the control does not have or that holds no point.
    long readEventPosition(unsigned char slot, POS::PositionC* position, POS::GPSMeasDataC* meas) override;

private:
    DAT::MDB::MultiMDBControlC& m_logging;
};

} // namespace OWI::NMEA
