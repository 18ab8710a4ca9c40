/*
 * Decides for each new measurement whether the current position becomes an automatic point, either
 * because the configured condition is met or because one store was requested. Start needs the
 * configuration and auto log models and a measurement subject; it clears the state of the previous
 * run before it attaches the observer. OnNewMeasurement then asks IsDue and calls Store, which
 * keeps the position that later distance and height checks compare with. The running flag lives in
 * the auto log model, not in the engine.
 */
#include "appframe/ABL_AutoLogEngine.h"

#include "Cpi/CPI_Sensor.h"

#include <cmath>
#include <numbers>

namespace ABL {

namespace {

constexpr double WGS84_A = 6378137.0;
constexpr double WGS84_E2 = 6.69437999014e-3;

} // namespace

// Takes latitude and longitude in radians and gives metres, treating the ground between the points
// as flat, so it suits short distances; heights are ignored. At the equator 0.00001 rad is about
// 63.35 m northwards and 63.78 m eastwards.
double AutoLogHorizontalDistance(const SDI::PositionC& from, const SDI::PositionC& to)
{
    // The radii of curvature at the middle latitude.
    const double lat = 0.5 * (from.GetCoords().GetOrd1() + to.GetCoords().GetOrd1());
    const double s = std::sin(lat);
    const double w = std::sqrt(1.0 - WGS84_E2 * s * s);
    const double meridian = WGS84_A * (1.0 - WGS84_E2) / (w * w * w);
    const double primeVertical = WGS84_A / w;
    const double north = (to.GetCoords().GetOrd1() - from.GetCoords().GetOrd1()) * meridian;
    // Brings the difference into -pi to pi, so that neighbours across the 180 degree meridian stay
    // close: from 3.14 to -3.14 gives about 0.0032, not -6.28.
    const double dLon = std::remainder(to.GetCoords().GetOrd2() - from.GetCoords().GetOrd2(), 2.0 * std::numbers::pi);
    const double east = dLon * primeVertical * std::cos(lat);
    return std::hypot(north, east);
}

AutoLogEngineC::AutoLogEngineC()
    : m_oConfigObserver(&AutoLogEngineC::OnConfigChanged, this), m_measObserver(&AutoLogEngineC::OnMeasEvent, this)
{
}

AutoLogEngineC::~AutoLogEngineC()
{
    m_measObserver.Detach();
    m_oConfigObserver.Detach();
}

AutoPntsConfigModelC* AutoLogEngineC::GetConfigModel() const
{
    // The cast gives null for a missing model as well as for one of another type, so callers have
    // to test the result.
    return dynamic_cast<AutoPntsConfigModelC*>(m_oConfigModelHandler.GetModel());
}

SurveyModelC* AutoLogEngineC::GetSurveyModel() const
{
    return dynamic_cast<SurveyModelC*>(m_oSurveyModelHandler.GetModel());
}

AutoLogModelC* AutoLogEngineC::GetAutoLogModel() const
{
    return dynamic_cast<AutoLogModelC*>(m_oAutoLogModelHandler.GetModel());
}

bool AutoLogEngineC::IsRunning() const
{
    const AutoLogModelC* model = GetAutoLogModel();
    return model != nullptr && model->IsRunning();
}

void AutoLogEngineC::SetFollowUpHandler(int index, FollowUpT handler)
{
    // An index outside the slots is ignored. An empty handler clears its slot, since
    // AcceptFollowUp skips empty ones.
    if (index >= 0 && index < static_cast<int>(m_followUps.size())) {
        m_followUps[static_cast<std::size_t>(index)] = std::move(handler);
    }
}

bool AutoLogEngineC::Start(bool /*user*/)
{
    if (GetConfigModel() == nullptr || GetAutoLogModel() == nullptr) {
        return false;
    }
    // Tested before the reset below, so a second start keeps the last stored position and a
    // pending request.
    if (IsRunning()) {
        return true;
    }
    BSS::TSK::SubjectC* measurements = GetMeasEventSubject();
    if (measurements == nullptr) {
        return false;
    }
    m_lastStoredValid = false;
    m_storeNext = false;
    m_stopped = false;
    m_stopStored = false;
    m_measObserver.AttachHandle(measurements);
    NotifyStart();
    return true;
}

void AutoLogEngineC::Stop(bool /*user*/)
{
    m_measObserver.Detach();
    m_storeNext = false;
    NotifyStop();
}

void AutoLogEngineC::StoreNextPosition()
{
    if (IsRunning()) {
        m_storeNext = true;
    }
}

void AutoLogEngineC::NotifyStart()
{
    if (AutoLogModelC* model = GetAutoLogModel()) {
        model->SetRunning(true);
    }
}

void AutoLogEngineC::NotifyStop()
{
    if (AutoLogModelC* model = GetAutoLogModel()) {
        model->SetRunning(false);
    }
}

BSS::TSK::SubjectC* AutoLogEngineC::GetMeasEventSubject()
{
    CPI::SensorC* sensor = CPI::Sensor();
    return sensor != nullptr ? static_cast<BSS::TSK::SubjectC*>(sensor->GetMeasSubject()) : nullptr;
}

// Not a pure query: under stop and go it also moves the state of the current stop, so call it once
// per measurement.
bool AutoLogEngineC::IsDue(const AutoPntsConfigModelC& config, unsigned long time)
{
    const SDI::PositionC& position = m_measPosition;
    const auto heightDiff = [&] {
        return std::fabs(position.GetCoords().GetOrd3() - m_lastStoredPosition.GetCoords().GetOrd3());
    };
    switch (config.GetCondition()) {
    case AutoPntsConfigModelC::ALC_Time:
        return !m_lastStoredValid || time < m_lastStoredTime || time - m_lastStoredTime >= config.GetTimeDiff();
    case AutoPntsConfigModelC::ALC_Distance:
        return !m_lastStoredValid ||
               AutoLogHorizontalDistance(m_lastStoredPosition, position) >= config.GetDistanceDiff();
    case AutoPntsConfigModelC::ALC_HeightDiff: return !m_lastStoredValid || heightDiff() >= config.GetHeightDiff();
    case AutoPntsConfigModelC::ALC_DistanceAndHeight:
        return !m_lastStoredValid ||
               AutoLogHorizontalDistance(m_lastStoredPosition, position) >= config.GetDistanceDiff() ||
               heightDiff() >= config.GetHeightDiff();
    case AutoPntsConfigModelC::ALC_StopAndGo:
        // The distance is taken from where the stop began, not from the previous position, so slow
        // drift adds up. With a limit of 0.5, positions at 0.3 and then 0.6 begin a new stop at
        // 0.6.
        if (!m_stopped || AutoLogHorizontalDistance(m_stopPosition, position) > config.GetStationaryLimit()) {
            m_stopped = true;
            m_stopStored = false;
            m_stopPosition = position;
            m_stopTime = time;
            return false;
        }
        // With a stationary time of 5 and a stop begun at 100, 104 is too early and 105 is due. A
        // time before the stop's start counts as due.
        return !m_stopStored && (time < m_stopTime || time - m_stopTime >= config.GetStationaryTime());
    case AutoPntsConfigModelC::ALC_NoParameters: return false;
    }
    return false;
}

void AutoLogEngineC::OnNewMeasurement(unsigned short handle)
{
    const AutoPntsConfigModelC* config = GetConfigModel();
    if (config == nullptr) {
        return;
    }
    const bool requested = m_storeNext;
    // Evaluated even when a store is requested, because stop and go has to follow every position.
    const bool due = IsDue(*config, GetMeasTime(handle));
    // A request stays pending when Store fails and is tried again with the next measurement.
    if ((requested || due) && Store(handle)) {
        m_storeNext = false;
        if (config->GetCondition() == AutoPntsConfigModelC::ALC_StopAndGo && m_stopped) {
            m_stopStored = true;
        }
    }
}

bool AutoLogEngineC::Store(unsigned short /*handle*/)
{
    m_lastStoredValid = true;
    // Requested stores move this reference too, so the next distance counts from them.
    m_lastStoredPosition = m_measPosition;
    const AutoLogModelC* model = GetAutoLogModel();
    if (SurveyModelC* points = model != nullptr ? model->GetPointDescriptionModel() : nullptr) {
        points->SetAutoStoredPointsCount(points->GetAutoStoredPointsCount() + 1);
    }
    return true;
}

bool AutoLogEngineC::AcceptFollowUp(const ODM::DbTechnicalPointRefC& point, double timeStamp,
                                    const StringC& pointId) const
{
    // Handlers are asked in slot order and the first refusal ends the round; with no handler set
    // the point is accepted.
    for (const FollowUpT& handler : m_followUps) {
        if (handler && !handler(m_measPosition, point, timeStamp, pointId)) {
            return false;
        }
    }
    return true;
}

void AutoLogEngineC::OnConfigChanged(unsigned short event, unsigned long /*param*/)
{
    if (event == AutoPntsConfigModelC::NC_ON_AUTO_LOG_CONDITION_CHANGED) {
        // The new condition measures from the next point on.
        m_stopped = false;
        m_stopStored = false;
    }
}

} // namespace ABL
