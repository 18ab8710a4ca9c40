#pragma once
// The GNSS model of measuring relative to a reference: the survey model of
// the measuring screens joined with the reference line part
// (REF_SurveyModel.h) on the run's reference.
#include "REF_SurveyModel.h"

#include "STO_GPS_StakeoutCalculator.h"

#include "GBL_SurveyModel.h"
#include "SDI_Position.h"

namespace REF::GPS {

class SurveyModelC : public GBL::SurveyModelC, public REF::SurveyModelC {
public:
    explicit SurveyModelC(RefLineModelC* reference) : REF::SurveyModelC(reference) {}
    SurveyModelC(const SurveyModelC&) = delete;
    SurveyModelC& operator=(const SurveyModelC&) = delete;
};

// The height of `position` for the antenna set up for static points, as the
// measuring shows and stores it while ready and once an occupation stopped:
// the vertical height of the antenna the receiver measured with is replaced
// by the set-up's (which takes the measured antenna's horizontal offset).
inline void ReduceToStaticAntenna(const GBL::SurveyModelC& model, SDI::PositionC& position)
{
    SDI::CoordinatePointC coords = position.GetCoords();
    coords.SetOrd3(coords.GetOrd3() - model.GetStaticAntennaCorrection());
    position.SetCoords(coords);
}

} // namespace REF::GPS
