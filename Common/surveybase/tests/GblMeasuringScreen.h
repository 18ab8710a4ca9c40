#pragma once
// A measuring screen for the tests of the measuring layer: the mixin alone,
// recording the states it is asked to show and offering the application
// record's creation; with its own survey model.
#include "GBL_Measurement.h"
#include "GBL_SurveyModel.h"

#include <vector>

namespace GBL::TEST {

class MeasuringScreenC : public GBL::MeasurementC {
public:
    MeasuringScreenC()
    {
        m_model = new GBL::SurveyModelC;
        m_model->AddRef();
        SetSurveyModel(m_model);
    }
    ~MeasuringScreenC() override { m_model->Release(); }

    void UpdateDisplay(GBL::SurveyStateT state) override { shown.push_back(state); }
    using GBL::MeasurementC::CreateApplication;

    GBL::SurveyModelC& Model() { return *m_model; }
    std::vector<GBL::SurveyStateT> shown;

private:
    GBL::SurveyModelC* m_model = nullptr;
};

} // namespace GBL::TEST
