#pragma once
// The GNSS stake-out's model: the stake-out values (STO_StakeoutModel.h)
// and the survey model of the measuring screens in one object, with what
// the GNSS orientation kinds add: the orientation line (kinds 5 and 6), the
// design point's offset from it and its bearing, and the arrow angle of
// the direction of travel (kind 7). The line always exists; without an
// orientation line it is an empty line without spatial reference.
#include "STO_GPS_ConfigModel.h"
#include "STO_StakeoutModel.h"

#include "GBL_SurveyModel.h"
#include "GMP_Line.h"
#include "GMP_SpatialReference.h"

#include <memory>

namespace STO::GPS {

struct StakeoutModelDataC {
    StakeoutModelDataC();
    StakeoutModelDataC(const StakeoutModelDataC& other);
    StakeoutModelDataC& operator=(const StakeoutModelDataC& other);

    ValueC oriLineOffsetStake;
    ValueC oriLineAngle;
    GMP::RefCountPtrC<GMP::LineC> oriLine;
    ValueC arrowAngle;
};

class StakeoutModelC : public STO::StakeoutModelC, public GBL::SurveyModelC {
public:
    explicit StakeoutModelC(ConfigModelC* config);
    StakeoutModelC(const StakeoutModelC& other);
    ~StakeoutModelC() override;

    // Null when the model was given no GNSS configuration.
    ConfigModelC* GetConfigModel() const { return dynamic_cast<ConfigModelC*>(STO::StakeoutModelC::GetConfigModel()); }

    ValueC GetOriLineOffsetStake() const { return m_data->oriLineOffsetStake; }
    void SetOriLineOffsetStake(const ValueC& v) { m_data->oriLineOffsetStake = v; }
    ValueC GetOriLineAngle() const { return m_data->oriLineAngle; }
    void SetOriLineAngle(const ValueC& v) { m_data->oriLineAngle = v; }
    const GMP::LineC& GetOriLine() const { return *m_data->oriLine.Get(); }
    // The model keeps a copy of the line.
    void SetOriLine(const GMP::LineC& line);
    ValueC GetArrowAngle() const { return m_data->arrowAngle; }
    void SetArrowAngle(const ValueC& v) { m_data->arrowAngle = v; }

private:
    std::unique_ptr<StakeoutModelDataC> m_data;
};

} // namespace STO::GPS
