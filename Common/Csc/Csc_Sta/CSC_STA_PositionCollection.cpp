/*
 * Keeps recent positions in parallel arrays indexed by ring slot, and works out which subjects
 * must hear of each change. A computed position enters through addPosition; a failed calculation
 * adds no entry but lowers the quality of those already stored. Both compare the type and
 * satellite counts before and after, and put the resulting notifications in the caller's list, to
 * be sent after the status lock is released. Readers get a handle first and exchange it for the
 * data later, which fails once the slot has been reused.
 */
#include "Csc/Csc_Sta/CSC_STA_PositionCollection.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_LocalUtilities.h"
#include "Csc/Csc_Sta/CSC_STA_PendingNotifications.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"

namespace CSC::STA {

namespace {
uint32_t epochMs(const BSS::TIM::GpsC& first, const BSS::TIM::GpsC& second)
{
    // The epoch is the sum of both parts, and the rate tests rely on this sum in milliseconds.
    return (first + second).getMilliseconds();
}
} // namespace

PositionCollectionC::PositionCollectionC() : m_ring(SIZE) {}

uint8_t PositionCollectionC::minimumState(unsigned char kind)
{
    switch (kind) {
    case KIND_COMPUTED:
        return STATE_COMPUTED;
    case KIND_STATIC_KEPT:
        return STATE_FAILED_STATIC_KEPT;
    case KIND_ANY:
        return STATE_FAILED;
    default:
        // Higher than any state, so an unknown kind finds no position instead of matching
        // everything.
        return 0xFF; // no entry qualifies
    }
}

uint8_t PositionCollectionC::newestState() const
{
    // The empty test must come first, since m_head is then RING_NONE and not a valid index.
    return isEmpty() ? static_cast<uint8_t>(STATE_NONE) : m_states[m_head];
}

unsigned long PositionCollectionC::typeParam() const
{
    ODM::PositionC::CoordinateClassEnumT c{};
    ODM::PositionC::CoordinateSubClassEnumT s{};
    unsigned char state = 0;
    getPositionType(state, c, s);
    // The class goes in the upper 16 bits and the subclass in the lower: class 2 with subclass 5
    // gives 0x00020005.
    return static_cast<unsigned long>(static_cast<uint32_t>(c) * 65536u + static_cast<uint16_t>(s));
}

unsigned long PositionCollectionC::satsParam(signed char l1, signed char l2)
{
    // Each count takes one byte, and -1 becomes 0xFF. Eight L1 satellites with L2 unknown give
    // 0xFF08; both unknown give 0xFFFF, the value calcFailed sends.
    return static_cast<uint8_t>(l1) + static_cast<unsigned long>(static_cast<uint8_t>(l2)) * 256u;
}

bool PositionCollectionC::onUserRate(const BSS::TIM::GpsC& first, const BSS::TIM::GpsC& second) const
{
    // The rate can be set from another thread without the lock, so it is loaded once; a second
    // read could turn 0 after the test and divide by zero.
    const uint32_t rate = m_userRate.load();
    return rate != 0 && epochMs(first, second) % rate == 0;
}

uint16_t PositionCollectionC::addPosition(const POS::PositionC& position, const POS::GPSMeasDataC& meas,
                                          PendingNotificationsC& notifications)
{
    unsigned char oldState = 0;
    ODM::PositionC::CoordinateClassEnumT oldClass{};
    ODM::PositionC::CoordinateSubClassEnumT oldSubClass{};
    // The old type and counts have to be read before the ring moves on, because both getters look
    // at the newest entry.
    getPositionType(oldState, oldClass, oldSubClass);
    signed char oldL1 = -1, oldL2 = -1;
    getNumSatsUsed(oldL1, oldL2);

    m_head = m_ring.add();
    m_positions[m_head] = position;
    m_meas[m_head] = meas;
    m_states[m_head] = STATE_COMPUTED;
    // An entry based on the known reference gets its database id here; setReferenceDbInfo does the
    // same for entries already stored.
    if (meas.referenceEntryCount > 0 && meas.referenceEntry[0] == m_refKey) {
        m_meas[m_head].referenceEntry[1] = m_dbId;
    }
    m_lastTime = meas.time;
    m_lastSecond = meas.occupationTime;
    m_hasResult = true;

    const uint16_t handle = m_ring.getHnd(m_head);
    notifications.add(&m_positionSubject, handle, 0);
    if (onUserRate(meas.time, meas.occupationTime)) {
        notifications.add(&m_userPositionSubject, handle, 0);
    }
    if (oldState != STATE_COMPUTED || oldClass != position.getCoordinateClass() ||
        oldSubClass != position.getCoordinateSubClass()) {
        // typeParam reads the new head, so the parameter describes the position just stored.
        notifications.add(&m_positionTypeSubject, STATE_COMPUTED, typeParam());
    }
    signed char l1 = -1, l2 = -1;
    getNumSatsUsed(l1, l2);
    if (l1 != oldL1 || l2 != oldL2) {
        notifications.add(&m_numSatsUsedSubject, static_cast<unsigned short>(satsParam(l1, l2)), 0);
    }
    return handle;
}

void PositionCollectionC::calcFailed(BSS::TIM::GpsC first, BSS::TIM::GpsC second, bool keepStatic,
                                     PendingNotificationsC& notifications)
{
    const uint8_t oldState = newestState();
    signed char oldL1 = -1, oldL2 = -1;
    getNumSatsUsed(oldL1, oldL2);

    uint8_t state = STATE_NONE;
    if (!isEmpty()) {
        state = keepStatic ? STATE_FAILED_STATIC_KEPT : STATE_FAILED;
        // States are only ever lowered. With keepStatic the cap is 2: a computed entry drops from
        // 3 to 2, while one already at 1 stays there. Since new entries start at 3, no older entry
        // ranks above a newer one.
        for (uint8_t& s : m_states) {
            if (s > state) {
                s = state;
            }
        }
    }
    m_lastTime = first;
    m_lastSecond = second;
    m_hasResult = true;

    // Only a kept static position is announced with a handle. Other failures send NO_HANDLE, and
    // RC_NA as the parameter tells observers that no new position was computed.
    const uint16_t handle = state == STATE_FAILED_STATIC_KEPT ? m_ring.getHnd(m_head) : NO_HANDLE;
    notifications.add(&m_positionSubject, handle, CPI::RC_NA);
    if (onUserRate(first, second)) {
        notifications.add(&m_userPositionSubject, handle, CPI::RC_NA);
    }
    if (state != oldState) {
        notifications.add(&m_positionTypeSubject, state, typeParam());
    }
    // Counts are known only for a computed newest entry, so this fires on the first failure after
    // a position and not on the following ones.
    if (oldL1 != -1 || oldL2 != -1) {
        notifications.add(&m_numSatsUsedSubject, 0xFFFF, 0);
    }
}

uint16_t PositionCollectionC::getPositionHandleLast(unsigned char kind) const
{
    if (isEmpty() || m_states[m_head] < minimumState(kind)) {
        return NO_HANDLE;
    }
    return m_ring.getHnd(m_head);
}

uint16_t PositionCollectionC::getPositionHandleLastForRate(unsigned long rate, unsigned char kind) const
{
    if (rate == 0 || isEmpty()) {
        return NO_HANDLE;
    }
    const uint8_t minimum = minimumState(kind);
    // Walks from the newest entry to the oldest. With a rate of 1000 and epochs 5400, 5200 and
    // 5000, the third one is returned.
    for (uint8_t slot = m_head; slot != RING_NONE; slot = m_ring.getPrevious(slot)) {
        // Older entries never have a higher state than newer ones, so the first one below the
        // minimum ends the search.
        if (m_states[slot] < minimum) {
            return NO_HANDLE;
        }
        if (epochMs(m_meas[slot].time, m_meas[slot].occupationTime) % rate == 0) {
            return m_ring.getHnd(slot);
        }
    }
    return NO_HANDLE;
}

long PositionCollectionC::getPosition(uint16_t handle, POS::PositionC* position, POS::GPSMeasDataC* meas) const
{
    uint8_t slot = 0;
    // The ring rejects a handle whose slot has been filled again, so a late reader gets an error
    // and not another epoch's data. Either output pointer may be null to skip that part.
    if (!m_ring.get(handle, slot)) {
        return CPI::RC_NOTOK;
    }
    if (position != nullptr) {
        *position = m_positions[slot];
    }
    if (meas != nullptr) {
        *meas = m_meas[slot];
    }
    return CPI::RC_OK;
}

long PositionCollectionC::getPosition(uint16_t handle, ODM::PositionC* position, SDI::GPSMeasDataImplC* meas) const
{
    uint8_t slot = 0;
    if (!m_ring.get(handle, slot)) {
        return CPI::RC_NOTOK;
    }
    if (position != nullptr) {
        *position = m_positions[slot];
    }
    if (meas != nullptr) {
        *meas = m_meas[slot];
    }
    return CPI::RC_OK;
}

long PositionCollectionC::getLastCoords(double& c1, double& c2, double& c3) const
{
    // Any stored position will do here, whatever its quality state.
    if (isEmpty()) {
        return CPI::RC_NA;
    }
    const ODM::CoordinatePointC& c = m_positions[m_head].getCoords();
    c1 = c.getOrd1();
    c2 = c.getOrd2();
    c3 = c.getOrd3();
    return CPI::RC_OK;
}

long PositionCollectionC::getPositionTiming(BSS::TIM::GpsC* first, BSS::TIM::GpsC* second) const
{
    // Failed calculations set these times too, so they can be newer than the newest stored
    // position.
    if (!m_hasResult) {
        return CPI::RC_NA;
    }
    if (first != nullptr) {
        *first = m_lastTime;
    }
    if (second != nullptr) {
        *second = m_lastSecond;
    }
    return CPI::RC_OK;
}

void PositionCollectionC::getPositionType(unsigned char& state, ODM::PositionC::CoordinateClassEnumT& coordClass,
                                          ODM::PositionC::CoordinateSubClassEnumT& subClass) const
{
    state = newestState();
    if (state == STATE_NONE) {
        coordClass = ODM::PositionC::CoordinateClassEnumT{CLASS_NONE};
        subClass = ODM::PositionC::CoordinateSubClassEnumT{0};
        return;
    }
    coordClass = m_positions[m_head].getCoordinateClass();
    subClass = m_positions[m_head].getCoordinateSubClass();
}

void PositionCollectionC::getNumSatsUsed(signed char& l1, signed char& l2) const
{
    l1 = -1;
    l2 = -1;
    // After a failure both counts stay -1, although the stored measurement still holds its old
    // numbers. L2 also stays -1 while L2 is inactive.
    if (newestState() != STATE_COMPUTED) {
        return;
    }
    l1 = static_cast<signed char>(m_meas[m_head].getNumSatsUsedL1());
    if (POS_CTL_IsL2Active()) {
        l2 = static_cast<signed char>(m_meas[m_head].getNumSatsUsedL2());
    }
}

void PositionCollectionC::setReferenceDbInfo(unsigned long key, unsigned long dbId)
{
    if (key == m_refKey && dbId == m_dbId) {
        return;
    }
    m_refKey = static_cast<uint32_t>(key);
    m_dbId = static_cast<uint32_t>(dbId);
    // Goes back over the stored entries, so positions computed before the database id was known
    // receive it as well.
    for (uint8_t slot = m_head; slot != RING_NONE && !isEmpty(); slot = m_ring.getPrevious(slot)) {
        SDI::GPSMeasDataImplC& meas = m_meas[slot];
        if (meas.referenceEntryCount > 0 && meas.referenceEntry[0] == m_refKey) {
            meas.referenceEntry[1] = m_dbId;
        }
    }
}

void PositionCollectionC::newAmbiguityCheckEvent(PendingNotificationsC& notifications)
{
    // Adding 0x100 sets the high byte and leaves the state in the low one: a computed position
    // gives 0x0103, which the reactor can tell from a real type change.
    notifications.add(&m_positionTypeSubject, static_cast<unsigned short>(newestState() + 0x100), typeParam());
}

} // namespace CSC::STA
