#pragma once
// The last 100 positions of the engine's periodic request under 16-bit
// handles (slot in the low byte, the ring's generation in the high byte),
// each with its measurement annotation and a quality state, and the
// subjects that announce new positions, changes of the position kind and
// of the satellites used. Used under the status lock; the notifications a
// change causes are handed back to be sent after the lock is released.
#include "Bss/Bss_Tim/BSS_TIM_Gps.h"
#include "Bss/Bss_Tsk/BSS_TSK_Subject.h"
#include "Bss/Bss_Uti/BSS_UTI_RingCollection.h"
#include "Pos/Pos_Ctl/POS_Position.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace CSC::STA {

class PendingNotificationsC;

class PositionCollectionC {
public:
    static constexpr uint8_t SIZE = 100;
    static constexpr uint16_t NO_HANDLE = 0xFFFF;

    // Quality state of an entry; a position kind asks for a minimum state.
    enum StateT : uint8_t { STATE_NONE = 0, STATE_FAILED = 1, STATE_FAILED_STATIC_KEPT = 2, STATE_COMPUTED = 3 };
    enum KindT : uint8_t { KIND_COMPUTED = 0, KIND_STATIC_KEPT = 1, KIND_ANY = 2 };

    PositionCollectionC();

    uint16_t addPosition(const POS::PositionC& position, const POS::GPSMeasDataC& meas,
                         PendingNotificationsC& notifications);
    void calcFailed(BSS::TIM::GpsC first, BSS::TIM::GpsC second, bool keepStatic,
                    PendingNotificationsC& notifications);

    uint16_t getPositionHandleLast(unsigned char kind) const;
    // The newest entry whose epoch is a whole multiple of `rate` ms; none
    // for a rate of 0.
    uint16_t getPositionHandleLastForRate(unsigned long rate, unsigned char kind) const;
    // RC_NOTOK when the handle's slot has been filled again.
    [[nodiscard]] long getPosition(uint16_t handle, POS::PositionC* position, POS::GPSMeasDataC* meas) const;
    [[nodiscard]] long getPosition(uint16_t handle, ODM::PositionC* position, SDI::GPSMeasDataImplC* meas) const;
    [[nodiscard]] long getLastCoords(double& c1, double& c2, double& c3) const;
    [[nodiscard]] long getPositionTiming(BSS::TIM::GpsC* first, BSS::TIM::GpsC* second) const;
    void getPositionType(unsigned char& state, ODM::PositionC::CoordinateClassEnumT& coordClass,
                         ODM::PositionC::CoordinateSubClassEnumT& subClass) const;
    void getNumSatsUsed(signed char& l1, signed char& l2) const;
    void setReferenceDbInfo(unsigned long key, unsigned long dbId);
    void newAmbiguityCheckEvent(PendingNotificationsC& notifications);

    // Epochs on this rate are also announced on the user-position subject;
    // 0 none.
    void setUserRate(unsigned long rate) { m_userRate = static_cast<uint32_t>(rate); }

    BSS::TSK::SubjectC* getPositionSubject() { return &m_positionSubject; }
    BSS::TSK::SubjectC* getUserPositionSubject() { return &m_userPositionSubject; }
    BSS::TSK::SubjectC* getPositionTypeSubject() { return &m_positionTypeSubject; }
    BSS::TSK::SubjectC* getNumSatsUsedSubject() { return &m_numSatsUsedSubject; }

private:
    bool isEmpty() const { return m_ring.getCount() == 0; }
    uint8_t newestState() const;
    bool onUserRate(const BSS::TIM::GpsC& first, const BSS::TIM::GpsC& second) const;
    static uint8_t minimumState(unsigned char kind);
    unsigned long typeParam() const;
    static unsigned long satsParam(signed char l1, signed char l2);

    static constexpr uint8_t RING_NONE = BSS::UTI::RingCollectionMgrC::NONE;

    BSS::TSK::SubjectC m_positionSubject;
    BSS::TSK::SubjectC m_userPositionSubject;
    BSS::TSK::SubjectC m_positionTypeSubject;
    BSS::TSK::SubjectC m_numSatsUsedSubject;
    BSS::UTI::RingCollectionMgrC m_ring;
    uint8_t m_head = RING_NONE; // the newest entry
    std::array<POS::PositionC, SIZE> m_positions;
    std::array<POS::GPSMeasDataC, SIZE> m_meas;
    std::array<uint8_t, SIZE> m_states{};
    BSS::TIM::GpsC m_lastTime;
    BSS::TIM::GpsC m_lastSecond;
    bool m_hasResult = false; // no time of a result yet
    uint32_t m_refKey = 0;
    uint32_t m_dbId = 0;
    std::atomic<uint32_t> m_userRate{0};
};

} // namespace CSC::STA
