#pragma once
// Where event-triggered NMEA sentences take their position from: survey
// events announced on a subject (event value 0 or 1) and the position and
// measurement data kept for a log slot when the event happened.
#include "Bss/Bss_Tsk/BSS_TSK_Mutex.h"
#include "Bss/Bss_Tsk/BSS_TSK_Observer.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Pos/Pos_Ctl/POS_Position.h"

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
    [[nodiscard]] virtual long readEventPosition(unsigned char slot, POS::PositionC* position, POS::GPSMeasDataC* meas) = 0;
};

// The raw-data logging control as the event source: it announces every
// point stored in a log (event 0 for an automatic point, 1 for one the user
// took) and keeps the last point of each log slot. The source outlives the
// controls it is pointed at: sentences stay attached to its own subject,
// which passes on the announcements of whichever control it reads, and a
// control is let go only once no reader uses it any more.
class LoggedPointSourceC : public EventPositionSourceI {
public:
    explicit LoggedPointSourceC(DAT::MDB::MultiMDBControlC* logging = nullptr);
    ~LoggedPointSourceC() override;
    LoggedPointSourceC(const LoggedPointSourceC&) = delete;
    LoggedPointSourceC& operator=(const LoggedPointSourceC&) = delete;

    // The control read from now on (null: none). Once it returns, the
    // former control is neither read nor listened to. It waits for
    // announcements in progress, which may read the position meanwhile.
    void setLogging(DAT::MDB::MultiMDBControlC* logging);

    BSS::TSK::SubjectC* getSubject() override { return &m_subject; }
    // RC_NOTOK without a control, and for a slot the control does not have
    // or that holds no point.
    [[nodiscard]] long readEventPosition(unsigned char slot, POS::PositionC* position, POS::GPSMeasDataC* meas) override;

private:
    // Passes the control's announcements on to the source's subject, on
    // the announcing thread.
    class RelayC : public BSS::TSK::ObserverC {
    public:
        explicit RelayC(BSS::TSK::SubjectC& to) : m_to(to) {}
        void update(unsigned short event, unsigned long param) override { m_to.notify(event, param); }

    private:
        BSS::TSK::SubjectC& m_to;
    };

    BSS::TSK::SubjectC m_subject;
    RelayC m_relay{m_subject};
    // One switch of the control at a time; never held by a reader.
    BSS::TSK::MutexC m_switchLock;
    // The control and its reads.
    BSS::TSK::MutexC m_lock;
    DAT::MDB::MultiMDBControlC* m_logging = nullptr;
};

} // namespace OWI::NMEA
