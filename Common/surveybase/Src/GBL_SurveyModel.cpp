/*
 * Holds the live values of a GNSS occupation behind a private data object, with a subject beside
 * those values that observers follow. Setters of measurement data, epochs, latency and antenna
 * heights store first and notify second, so an observer that reads back gets the new value; the
 * remaining values change silently. The survey modifier lives in the framework base and is
 * composed here from the occupation configuration, at construction and on request. The antenna
 * methods combine the stored static height with the antenna of the current measurement data to
 * correct a position's height.
 */
#include "GBL_SurveyModel.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_OccupationConfig.h"

namespace GBL {

// The copy constructor names each value by hand and leaves out the subjects, which start without
// observers. A value added to this class must be added to that list too, or copies of the model
// silently fall back to its default.
class SurveyModelDataC {
public:
    SurveyModelDataC() = default;
    // The values of `other`; the subjects are fresh.
    SurveyModelDataC(const SurveyModelDataC& other)
        : measData(other.measData),
          staticEpochs(other.staticEpochs),
          latency(other.latency),
          staticAntHeight(other.staticAntHeight),
          movingAntHeight(other.movingAntHeight),
          state(other.state),
          startTime(other.startTime),
          atmosPressure(other.atmosPressure),
          relHumidity(other.relHumidity),
          tempDry(other.tempDry),
          tempWet(other.tempWet),
          atmosIncluded(other.atmosIncluded),
          initOccupation(other.initOccupation),
          beepOnStop(other.beepOnStop),
          beepOnStore(other.beepOnStore),
          modifierGiven(other.modifierGiven)
    {
    }
    SurveyModelDataC& operator=(const SurveyModelDataC&) = delete;

    SDI::GPSMeasDataC measData;
    OBS::SubjectC measDataSubject;
    OBS::SubjectC occupationSubject;
    unsigned long staticEpochs = 0;
    OBS::SubjectC staticEpochsSubject;
    unsigned short latency = 0;
    OBS::SubjectC latencySubject;
    SDI::GPSAntHeightC staticAntHeight;
    OBS::SubjectC staticAntHeightSubject;
    SDI::GPSAntHeightC movingAntHeight;
    OBS::SubjectC movingAntHeightSubject;
    // Plain storage: a change of state tells no observer, so whoever sets it also has to refresh
    // what depends on it.
    SurveyStateT state = SS_Inactive;
    SDI::GPSTimeC startTime;
    OBS::SubjectC timeSubject;
    double atmosPressure = SurveyModelC::DEFAULT_ATMOS_PRESSURE;
    double relHumidity = 0.0;
    double tempDry = SurveyModelC::DEFAULT_TEMPERATURE;
    double tempWet = SurveyModelC::DEFAULT_TEMPERATURE;
    bool atmosIncluded = false;
    bool initOccupation = false;
    bool beepOnStop = false;
    bool beepOnStore = false;
    // Set by SurveyModelC::SetSurveyModifier and cleared nowhere in this class; a copied model
    // inherits it together with the modifier held by the base.
    bool modifierGiven = false;
};

// The load goes through the base's setter, so a fresh model has a configured modifier but does not
// count as given.
SurveyModelC::SurveyModelC() : m_data(std::make_unique<SurveyModelDataC>()) { LoadSurveyModifierFromConfig(); }

// The configuration is not read again here: the base copies its own part and the data object
// brings the beep flags, so a copy keeps a modifier that was set by hand.
SurveyModelC::SurveyModelC(const SurveyModelC& other)
    : ABL::SurveyModelC(other), m_data(std::make_unique<SurveyModelDataC>(*other.m_data))
{
}

SurveyModelC::~SurveyModelC() = default;

// Translates the configuration item into modifier bits, one independent choice after another. For
// example, AUTO_SURVEY_END with automatic stop and occupation kind 1 gives SM_EndSurvey |
// SM_AutoStop | SM_Instant; values outside the listed cases add no bit. The given flag is not
// tested here, so a caller that has to keep a given modifier asks IsSurveyModifierGiven first.
void SurveyModelC::LoadSurveyModifierFromConfig()
{
    QCF::OccupationConfigC config;
    if (config.get() != CPI::RC_OK) {
        // The qualified call bypasses this class's override, which would otherwise mark the
        // configured modifier as given. The same holds for the call at the end.
        ABL::SurveyModelC::SetSurveyModifier(0);
        return;
    }
    unsigned long modifier = 0;
    switch (config.m_ucEndSurvey) {
    case QCF::OccupationConfigC::AUTO_SURVEY_END: modifier |= SM_EndSurvey; break;
    case QCF::OccupationConfigC::AUTO_SURVEY_END_AND_OFF: modifier |= SM_EndSurveyAndOff; break;
    default: break;
    }
    switch (config.m_ucAutoOccupy) {
    case QCF::OccupationConfigC::AUTO_OCCUPY: modifier |= SM_AutoStart; break;
    case QCF::OccupationConfigC::TIMED_AUTO_OCCUPY: modifier |= SM_TimedStart; break;
    default: break;
    }
    if (config.m_bAutoStop) {
        modifier |= SM_AutoStop;
    }
    if (config.m_bAutoStore) {
        modifier |= SM_AutoStore;
    }
    // Occupation kinds 1 (instant) and 2 (next epoch); the item's own
    // constants name only the first.
    switch (config.m_ucPointOccupation) {
    case 1: modifier |= SM_Instant; break;
    case 2: modifier |= SM_NextEpoch; break;
    default: break;
    }
    // Bit 0 is the beep on stop and bit 1 the beep on store, so a flag value of 2 beeps on store
    // but not on stop.
    m_data->beepOnStop = (config.m_ucBeepFlags & 0x1) != 0;
    m_data->beepOnStore = (config.m_ucBeepFlags & 0x2) != 0;
    ABL::SurveyModelC::SetSurveyModifier(modifier);
}

void SurveyModelC::SetSurveyModifier(unsigned long modifier)
{
    m_data->modifierGiven = true;
    ABL::SurveyModelC::SetSurveyModifier(modifier);
}

bool SurveyModelC::IsSurveyModifierGiven() const { return m_data->modifierGiven; }

SDI::GPSMeasDataC SurveyModelC::GetMeasData() const { return m_data->measData; }

void SurveyModelC::SetMeasData(const SDI::GPSMeasDataC& data)
{
    m_data->measData = data;
    m_data->measDataSubject.Notify(NC_ON_VALUE_CHANGED, 0);
}

OBS::SubjectC* SurveyModelC::GetMeasDataSubject() { return &m_data->measDataSubject; }

void SurveyModelC::OnOccupationChanged() { m_data->occupationSubject.NotifySync(NC_ON_VALUE_CHANGED, 0); }

OBS::SubjectC* SurveyModelC::GetOccupationSubject() { return &m_data->occupationSubject; }

unsigned long SurveyModelC::GetStaticEpochs() const { return m_data->staticEpochs; }

void SurveyModelC::SetStaticEpochs(unsigned long epochs)
{
    m_data->staticEpochs = epochs;
    m_data->staticEpochsSubject.Notify(NC_ON_VALUE_CHANGED, 0);
}

OBS::SubjectC* SurveyModelC::GetStaticEpochsSubject() { return &m_data->staticEpochsSubject; }

unsigned short SurveyModelC::GetLatency() const { return m_data->latency; }

void SurveyModelC::SetLatency(unsigned short latency)
{
    m_data->latency = latency;
    m_data->latencySubject.Notify(NC_ON_VALUE_CHANGED, 0);
}

OBS::SubjectC* SurveyModelC::GetLatencySubject() { return &m_data->latencySubject; }

SDI::GPSAntHeightC SurveyModelC::GetStaticAntHeight() const { return m_data->staticAntHeight; }

// A positive result means that the static set-up is higher than the antenna measured with. With
// vertical heights of 2.0 static and 1.75 current the correction is 0.25. Both heights are widened
// to double before the subtraction, so equal heights give exactly 0.
double SurveyModelC::GetStaticAntennaCorrection() const
{
    SDI::GPSAntHeightC current;
    (void)GetMeasData().GetAntHeight(current); // none: a zero antenna, as the measurement has
    SDI::GPSAntHeightC held = GetStaticAntHeight();
    held.SetHorzOffset(current.GetHorzOffset()); // a slant height is reduced with this offset
    return static_cast<double>(held.GetVertAntHeight()) - static_cast<double>(current.GetVertAntHeight());
}

// The correction is taken from the third ordinate, so the position must carry its height there; a
// cartesian position would be shifted along Z instead. With a height of 100.0 and a correction of
// 0.25 the result is 99.75.
bool SurveyModelC::ReduceToStaticAntenna(SDI::PositionC& position) const
{
    const double correction = GetStaticAntennaCorrection();
    // The exact comparison is sound because equal single-precision heights cancel to exactly 0.
    if (correction == 0.0) {
        return false;
    }
    SDI::CoordinatePointC coords = position.GetCoords();
    coords.SetOrd3(coords.GetOrd3() - correction);
    position.SetCoords(coords);
    return true;
}

void SurveyModelC::SetStaticAntHeight(const SDI::GPSAntHeightC& height)
{
    m_data->staticAntHeight = height;
    m_data->staticAntHeightSubject.Notify(NC_ON_VALUE_CHANGED, 0);
}

OBS::SubjectC* SurveyModelC::GetStaticAntHeightSubject() { return &m_data->staticAntHeightSubject; }

SDI::GPSAntHeightC SurveyModelC::GetMovingAntHeight() const { return m_data->movingAntHeight; }

void SurveyModelC::SetMovingAntHeight(const SDI::GPSAntHeightC& height)
{
    m_data->movingAntHeight = height;
    m_data->movingAntHeightSubject.Notify(NC_ON_VALUE_CHANGED, 0);
}

OBS::SubjectC* SurveyModelC::GetMovingAntHeightSubject() { return &m_data->movingAntHeightSubject; }

SDI::GPSTimeC SurveyModelC::GetStartTime() const { return m_data->startTime; }

// Observers of the time subject learn of a new start time through a later OnTimeChanged.
void SurveyModelC::SetStartTime(const SDI::GPSTimeC& time) { m_data->startTime = time; }

OBS::SubjectC* SurveyModelC::GetTimeSubject() { return &m_data->timeSubject; }

void SurveyModelC::OnTimeChanged() { m_data->timeSubject.NotifySync(NC_ON_VALUE_CHANGED, 0); }

double SurveyModelC::GetAtmosPressure() const { return m_data->atmosPressure; }
void SurveyModelC::SetAtmosPressure(double pressure) { m_data->atmosPressure = pressure; }
double SurveyModelC::GetRelHumidity() const { return m_data->relHumidity; }
void SurveyModelC::SetRelHumidity(double humidity) { m_data->relHumidity = humidity; }
double SurveyModelC::GetTempDry() const { return m_data->tempDry; }
void SurveyModelC::SetTempDry(double temperature) { m_data->tempDry = temperature; }
double SurveyModelC::GetTempWet() const { return m_data->tempWet; }
void SurveyModelC::SetTempWet(double temperature) { m_data->tempWet = temperature; }
bool SurveyModelC::AtmosDataIncluded() const { return m_data->atmosIncluded; }
void SurveyModelC::IncludeAtmosData(bool included) { m_data->atmosIncluded = included; }
bool SurveyModelC::IsInitOccupation() const { return m_data->initOccupation; }
void SurveyModelC::SetInitOccupation(bool init) { m_data->initOccupation = init; }

SurveyStateT SurveyModelC::GetSurveyState() const { return m_data->state; }
void SurveyModelC::SetSurveyState(SurveyStateT state) { m_data->state = state; }
bool SurveyModelC::BeepOnStop() const { return m_data->beepOnStop; }
void SurveyModelC::SetBeepOnStop(bool beep) { m_data->beepOnStop = beep; }
bool SurveyModelC::BeepOnStore() const { return m_data->beepOnStore; }
void SurveyModelC::SetBeepOnStore(bool beep) { m_data->beepOnStore = beep; }

} // namespace GBL
