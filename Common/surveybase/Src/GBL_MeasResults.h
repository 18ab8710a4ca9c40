#pragma once
// The GNSS flavour of the framework's measurement results: the framework
// writes the measured point (technical point, point result, annotations,
// averaging) and calls back here for the two GNSS steps: the measurement
// data of the survey model put into the new point (with the model's weather
// values logged into the raw-data file when the model includes them), and
// the one-line seismic record of annotation 4.
//
// The seismic record is
//   "@GSE1" solution digit, GDOP, PDOP, HDOP, VDOP, antenna height,
//   satellites, epochs, interval, sensor name, serial number
// in fixed columns while the values fit; a wider value widens its field,
// the line is never cut.
#include "GBL_SurveyModel.h"

#include "appframe/ABL_MeasResults.h"
#include "uikit/GUI_Model.h"

namespace GBL {

class MeasResultsC : public GUI::ModelHandlerC, public ABL::MeasResultsC {
public:
    MeasResultsC() = default;
    // The framework part and the same survey model.
    MeasResultsC(const MeasResultsC& other);
    MeasResultsC& operator=(const MeasResultsC& other);
    ~MeasResultsC() override = default;

    // The attached survey model; null when none or of another kind.
    [[nodiscard]] SurveyModelC* GetModel() const;
    [[nodiscard]] ABL::SurveyModelC* GetSurveyModel() override { return GetModel(); }

    // Reading a stored point back is not offered.
    [[nodiscard]] virtual bool Load(double timeStamp);
    // Always true.
    [[nodiscard]] bool WriteSeismicRecord(StringC& record) override;

protected:
    // Always true; `noAtmosphere` keeps the weather values out of the raw data.
    [[nodiscard]] bool StoreMeasData(ODM::DbTechnicalPointC* point, bool noAtmosphere) override;
};

} // namespace GBL
