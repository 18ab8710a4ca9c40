/*
 * Carries position engine results and ambiguity check events into the status collection shared
 * through CommonStatusLocalsC. Each handler changes the collection under mainLock while gathering
 * announcements in a local PendingNotificationsC, and sends them once the guard's block has ended,
 * so receivers are not called under that guard. A new position is first re-reduced from the
 * antenna height it came with to the configured one. Log lines are written last, from local data.
 */
#include "Csc/Csc_Sta/CSC_STA_CommonStatusLocals.h"

#include "Bss/Bss_Tsk/SYS_Panic.h"
#include "Cpi/CPI_ResultCodes.h"
#include "Csc/CSC_LocalUtilities.h"
#include "Csc/Csc_Sta/CSC_STA_PendingNotifications.h"
#include "Pos/Pos_Ctl/POS_CTL_PosCtl.h"

namespace CSC::STA {

namespace {
constexpr double DEGREES_PER_RADIAN = 57.29577951308232;
constexpr ODM::CoordinateReferenceSystemC::CoordSystemKindT COMMON_STATUS_LOCALS_ELLIPSOIDAL{2};
} // namespace

CommonStatusLocalsC::CommonStatusLocalsC(BSS::TSK::CommandTaskC& statusTask, LedIC* ledInterface)
    : reactor(statusTask, *this), led(ledInterface)
{
}

PeriodicStatusPosRequestC::PeriodicStatusPosRequestC(CommonStatusLocalsC* locals) : m_poStatusLocals(locals)
{
    // The other methods dereference the pointer without a test, so null has to stop here.
    if (m_poStatusLocals == nullptr) {
        SYS_PANIC("m_poStatusLocals != 0", 0, 0);
    }
}

unsigned long PeriodicStatusPosRequestC::GetRate()
{
    BSS::TSK::GuardC guard(m_poStatusLocals->mainLock);
    return m_poStatusLocals->positionRate;
}

void PeriodicStatusPosRequestC::NewPos(const POS_POINT& point)
{
    CommonStatusLocalsC& l = *m_poStatusLocals;
    POS::PositionC position;
    POS::GPSMeasDataC meas;
    convertPointToPositionAndMeas(point, position, &meas);

    SDI::GPSAntHeightImplC height;
    // Without a height in the measurement data, start from a default one and take only the
    // horizontal offset from the engine's antenna, or 0 if that query fails.
    if (!meas.getAntHeight(height)) {
        height = SDI::GPSAntHeightImplC();
        POS_ANT_INFO antenna{};
        height.horizontalOffset = POS_CTL_GetAntennaInfo(&antenna) == CPI::RC_OK ? antenna.horz_offset : 0.0f;
    }
    // Must be read before height and vertical are overwritten below, as it is the old side of the
    // difference d.
    const float h0 = height.getVertAntHeight();

    PendingNotificationsC notifications;
    {
        BSS::TSK::GuardC guard(l.mainLock);
        // The configured heights are shared, so they are picked under mainLock. The horizontal
        // offset is kept from above and still counts in getVertAntHeight.
        const AntennaHeightT& configured = meas.isStatic() ? l.staticHeight : l.movingHeight;
        height.height = configured.height;
        height.vertical = configured.vertical;
        // Old minus new vertical height: with 1.5 before and 2.0 configured, d is -0.5 and a third
        // ordinate of 100.0 becomes 99.5.
        const double d = static_cast<double>(h0) - height.getVertAntHeight();
        meas.setAntHeight(height);
        // Adding d to the third ordinate is right only where that ordinate is a height, as in an
        // ellipsoidal system.
        if (position.getCRS().getSystemKind() != COMMON_STATUS_LOCALS_ELLIPSOIDAL) {
            SYS_panicRel("oPos.m_CRS.m_SystemKind == SDI::CoordinateReferenceSystemImplC::CS_Ellipsoidal",
                         SYS_PANIC_TYPE, 0, 0, "CSC_STA_CommonStatusLocals", __LINE__);
        }
        // A point without valid coordinates is still added, with the configured antenna height but
        // no shift.
        if (point.valid1 & POS_V1_COORDS) {
            ODM::CoordinatePointC& c = position.getCoords();
            c.setOrd3(c.getOrd3() + d);
        }
        l.collection.addPosition(position, meas, notifications);
    }
    notifications.send();

    if (l.positionLog.isLogging()) {
        float cq = -1.0f;
        if (!position.calculateCQ(3, cq)) {
            // Resets what a failed call may have left, so -1 in the log means no quality.
            cq = -1.0f;
        }
        // The first two ordinates are radians and logged as degrees, 0.5 becoming 28.647889757;
        // the third is logged unscaled.
        const ODM::CoordinatePointC& c = position.getCoords();
        l.positionLog.logPrintf("New position(%4d/%9d,%9d): %13.9f %13.9f %10.4f (class %2d/%2d, CQ %6.2f, lat:%6d)\r\n",
                                meas.time.getWeek(), static_cast<int>(meas.time.getMilliseconds()),
                                static_cast<int>(meas.occupationTime.getMilliseconds()),
                                c.getOrd1() * DEGREES_PER_RADIAN, c.getOrd2() * DEGREES_PER_RADIAN, c.getOrd3(),
                                static_cast<int>(position.getCoordinateClass()),
                                static_cast<int>(position.getCoordinateSubClass()), static_cast<double>(cq),
                                static_cast<int>(meas.m_sLatencyMs));
    }
}

void PeriodicStatusPosRequestC::CalcFailed(BSS::TIM::GpsC first, BSS::TIM::GpsC second, bool keepStatic)
{
    CommonStatusLocalsC& l = *m_poStatusLocals;
    PendingNotificationsC notifications;
    {
        BSS::TSK::GuardC guard(l.mainLock);
        l.collection.calcFailed(first, second, keepStatic, notifications);
    }
    notifications.send();
    // Only the first time's week is printed; the second appears as milliseconds alone.
    if (l.positionLog.isLogging()) {
        l.positionLog.logPrintf("Position Err(%4d/%9d,%9d) (keep static pos: %d)\n", first.getWeek(),
                                static_cast<int>(first.getMilliseconds()), static_cast<int>(second.getMilliseconds()),
                                keepStatic ? 1 : 0);
    }
}

AmbiguityCheckObserverC::AmbiguityCheckObserverC(CommonStatusLocalsC* locals) : m_poCommonStatusLocals(locals)
{
    if (m_poCommonStatusLocals == nullptr) {
        SYS_PANIC("m_poCommonStatusLocals != 0", 0, 0);
    }
}

// Neither argument is used: the event itself is the whole message to the collection.
void AmbiguityCheckObserverC::update(unsigned short, unsigned long)
{
    PendingNotificationsC notifications;
    {
        BSS::TSK::GuardC guard(m_poCommonStatusLocals->mainLock);
        m_poCommonStatusLocals->collection.newAmbiguityCheckEvent(notifications);
    }
    notifications.send();
}

} // namespace CSC::STA
