#pragma once
// The model of every GNSS measuring screen: over the framework's survey
// model (point id, point reference and results, codes, annotations, survey
// modifier, position) it holds the live values of an occupation: the
// measurement data, the static epoch count and latency, the static and
// moving antenna heights, the survey state, the start time of a timed
// occupation, the meteorological values and three flags. The measuring
// mixin (GBL_Measurement.h) writes them; dialogs and info lines observe
// them through one subject per value.
//
// - Each setter of measurement data, epochs, latency and antenna heights
//   copies the value and notifies its subject (NC_ON_VALUE_CHANGED, 0).
//   The position and its subject are the framework base's, which notifies
//   the same way.
// - OnOccupationChanged and OnTimeChanged carry no value: they tell the
//   occupation and time observers at once to re-read what they show.
//   SetStartTime only stores.
// - The survey state, the meteorological values and the flags are stored
//   without notification; only the measuring mixin changes the state.
// - The survey modifier is built from the occupation configuration item of
//   the current user set at construction and by LoadSurveyModifierFromConfig;
//   an unreadable item gives the modifier 0 and leaves the beep flags.
//   A modifier set with SetSurveyModifier (the screen's opener changing the
//   configured one, an unattended run) is given: from then on the
//   configuration is not read into it again (IsSurveyModifierGiven).
// - Copies (for derived models) copy every value and have subjects of their
//   own without observers; the model is not assignable.
#include "appframe/ABL_SurveyModel.h"

#include "SDI_GPSMeasData.h"
#include "SDI_GPSTime.h"

#include <memory>

namespace GBL {

enum SurveyStateT : uint32_t {
    SS_Inactive = 0,
    SS_Ready = 1,
    SS_Occupying = 2,
    SS_Stopped = 3,
};

class SurveyModelDataC;

class SurveyModelC : public ABL::SurveyModelC {
public:
    static constexpr double DEFAULT_ATMOS_PRESSURE = 1013.0; // hPa
    static constexpr double DEFAULT_TEMPERATURE = 20.0;      // degrees Celsius

    SurveyModelC();
    ~SurveyModelC() override;
    SurveyModelC& operator=(const SurveyModelC&) = delete;

    virtual SDI::GPSMeasDataC GetMeasData() const;
    virtual void SetMeasData(const SDI::GPSMeasDataC& data);
    virtual OBS::SubjectC* GetMeasDataSubject();

    virtual void OnOccupationChanged();
    virtual OBS::SubjectC* GetOccupationSubject();

    virtual unsigned long GetStaticEpochs() const;
    virtual void SetStaticEpochs(unsigned long epochs);
    virtual OBS::SubjectC* GetStaticEpochsSubject();

    virtual unsigned short GetLatency() const;
    virtual void SetLatency(unsigned short latency);
    virtual OBS::SubjectC* GetLatencySubject();

    virtual SDI::GPSAntHeightC GetStaticAntHeight() const;
    // What a position measured with the current antenna (the measurement
    // data's) lies above one with the antenna set up for static points,
    // which takes the current one's horizontal offset: the static vertical
    // height less the current one (single precision, as they are kept).
    double GetStaticAntennaCorrection() const;
    // The height of `position` for the antenna set up for static points, as
    // the measuring shows and stores it while ready and once an occupation
    // stopped: lowered by the correction above. False, `position` as it
    // was, when the correction is 0.
    [[nodiscard]] bool ReduceToStaticAntenna(SDI::PositionC& position) const;
    virtual void SetStaticAntHeight(const SDI::GPSAntHeightC& height);
    virtual OBS::SubjectC* GetStaticAntHeightSubject();

    virtual SDI::GPSAntHeightC GetMovingAntHeight() const;
    virtual void SetMovingAntHeight(const SDI::GPSAntHeightC& height);
    virtual OBS::SubjectC* GetMovingAntHeightSubject();

    virtual SDI::GPSTimeC GetStartTime() const;
    virtual void SetStartTime(const SDI::GPSTimeC& time);
    virtual OBS::SubjectC* GetTimeSubject();
    virtual void OnTimeChanged();

    virtual double GetAtmosPressure() const;
    virtual void SetAtmosPressure(double pressure);
    virtual double GetRelHumidity() const;
    virtual void SetRelHumidity(double humidity);
    virtual double GetTempDry() const;
    virtual void SetTempDry(double temperature);
    virtual double GetTempWet() const;
    virtual void SetTempWet(double temperature);
    virtual bool AtmosDataIncluded() const;
    virtual void IncludeAtmosData(bool included);

    // True while an ambiguity-initialisation occupation runs.
    virtual bool IsInitOccupation() const;
    virtual void SetInitOccupation(bool init);

    SurveyStateT GetSurveyState() const;
    void SetSurveyState(SurveyStateT state);
    bool BeepOnStop() const;
    void SetBeepOnStop(bool beep);
    bool BeepOnStore() const;
    void SetBeepOnStore(bool beep);

    // The survey modifier and beep flags from the current user set's
    // occupation configuration.
    void LoadSurveyModifierFromConfig();
    void SetSurveyModifier(unsigned long modifier) override;
    [[nodiscard]] bool IsSurveyModifierGiven() const;

protected:
    SurveyModelC(const SurveyModelC& other);

    SurveyModelDataC& GetData() { return *m_data; }
    const SurveyModelDataC& GetData() const { return *m_data; }

private:
    std::unique_ptr<SurveyModelDataC> m_data;
};

} // namespace GBL
