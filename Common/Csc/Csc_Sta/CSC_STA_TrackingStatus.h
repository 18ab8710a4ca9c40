#pragma once
// Satellites tracked and locked in every rover observation, the tracking
// mode of the measurement engine and loss of lock: the locked count of the
// frequency in use falling below four, or the epoch's lock flag going.
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Pos/Pos_Ctl/POS_Records.h"

#include <cstdint>

namespace CSC::STA {

class PendingNotificationsC;

class TrackingStatusC {
public:
    void newObservation(const POS_OBSERVATION& observation, PendingNotificationsC& notifications);
    void getNumSatsTracked(signed char& l1, signed char& l2) const;
    uint8_t getTrackingMode() const { return m_trackingMode; }

    BSS::TSK::SubjectC* getNumSatsTrackedSubject() { return &m_numSatsTrackedSubject; }
    BSS::TSK::SubjectC* getLoLSubject() { return &m_lolSubject; }
    BSS::TSK::SubjectC* getTrackingModeSubject() { return &m_trackingModeSubject; }

private:
    // Fewer locked satellites than this cannot keep a phase solution.
    static constexpr signed char MIN_LOCKED = 4;

    signed char m_trackedL1 = -1;
    signed char m_trackedL2 = -1;
    signed char m_lockedL1 = -1;
    signed char m_lockedL2 = -1;
    bool m_lock = false;
    uint8_t m_trackingMode = 0;
    BSS::TSK::SubjectC m_numSatsTrackedSubject;
    BSS::TSK::SubjectC m_lolSubject;
    BSS::TSK::SubjectC m_trackingModeSubject;
};

} // namespace CSC::STA
