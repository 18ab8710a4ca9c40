#pragma once
// The GNSS model of measuring relative to a reference: the survey model of
// the measuring screens joined with the reference line part
// (REF_SurveyModel.h) on the run's reference.
#include "REF_SurveyModel.h"

#include "STO_GPS_StakeoutCalculator.h"

#include "GBL_SurveyModel.h"

namespace REF::GPS {

class SurveyModelC : public GBL::SurveyModelC, public REF::SurveyModelC {
public:
    explicit SurveyModelC(RefLineModelC* reference) : REF::SurveyModelC(reference) {}
    SurveyModelC(const SurveyModelC&) = delete;
    SurveyModelC& operator=(const SurveyModelC&) = delete;
};

} // namespace REF::GPS
