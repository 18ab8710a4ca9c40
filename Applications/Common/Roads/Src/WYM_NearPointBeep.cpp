/*
 * Sounds a beep at a steady rate while the measured position is close to the design point. Start
 * and a changed setting both end in Run, which connects or disconnects the timer; a tick leads to
 * OnBeep, which evaluates IsNearPoint afresh, so no position is kept between ticks.
 */
#include "WYM_NearPointBeep.h"

#include "WYM_ConfigContainer.h"
#include "WYM_RoadConfigModel.h"
#include "WYM_RoadValues.h"
#include "WYM_SetoutModel.h"
#include "WYM_SetoutValueIds.h"

#include "uikit/RSC_Beep.h"

namespace WYM {

namespace {

constexpr long BEEP_PERIOD_MS = 333;
constexpr BeepNearPtT BEEP_ON = 0;

} // namespace

NearPointBeepC::NearPointBeepC()
    : m_beepObserver(&NearPointBeepC::OnBeep, this), m_configObserver(&NearPointBeepC::OnRoadConfigChanged, this)
{
}

void NearPointBeepC::Start()
{
    RoadConfigModelC* config = ConfigContainerC::Instance()->GetActiveRoadConfigModel();
    if (config == nullptr) {
        return;
    }
    m_configObserver.Attach(config->GetSubject());
    Run(config->GetBeepNearPt() == BEEP_ON);
}

void NearPointBeepC::Stop()
{
    // Detached before the timer is stopped, so that a later change of the setting cannot start it
    // again.
    m_configObserver.Detach();
    Run(false);
}

bool NearPointBeepC::IsNearPoint()
{
    const SetoutModelC* setout = ConfigContainerC::Instance()->GetActiveSetoutModel();
    const RoadConfigModelC* config = ConfigContainerC::Instance()->GetActiveRoadConfigModel();
    if (setout == nullptr || config == nullptr) {
        return false;
    }
    const DoubleC designE = setout->GetDouble(SV_DESIGN_E);
    const DoubleC designN = setout->GetDouble(SV_DESIGN_N);
    const Pt3DC current = setout->GetPt3D(SV_MEAS_POS);
    const DoubleC currentE = current.GetE();
    const DoubleC currentN = current.GetN();
    if (!IsValidValue(&designE, &designN, &currentE, &currentN)) {
        return false;
    }
    double angle = 0;
    double distance = 0;
    (void)WYM_RectToPolar(designE.GetDbl(), designN.GetDbl(), currentE.GetDbl(), currentN.GetDbl(), &angle, &distance);
    // With a configured distance of 0.50, a point 0.49 away beeps and one exactly 0.50 away does
    // not.
    return config->GetDistToPt() > distance;
}

void NearPointBeepC::OnBeep(unsigned short /*event*/, unsigned long /*param*/)
{
    if (IsNearPoint()) {
        RSC::Beep(BEEP_NEAR);
    }
}

void NearPointBeepC::OnRoadConfigChanged(unsigned short event, unsigned long param)
{
    if (event == EV_BEEP_NEAR_POINT_CHANGED) {
        Run(param == static_cast<unsigned long>(BEEP_ON));
    }
}

void NearPointBeepC::Run(bool on)
{
    if (on) {
        // Integer division rounds down: if a tick were 10 ms, 333 ms would become 33 ticks, or 330
        // ms.
        const long ticks = BEEP_PERIOD_MS / GUI::TimerC::lMS_PER_TICK;
        m_beepObserver.Attach(m_timer.GetSubject());
        m_timer.SetTimer(ticks, ticks);
    } else {
        m_beepObserver.Detach();
        m_timer.KillTimer();
    }
}

} // namespace WYM
