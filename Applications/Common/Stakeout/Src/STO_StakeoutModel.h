#pragma once
// The model of one running stake-out: the design point being staked (id and
// position), the last staked position, the id of the last recorded point,
// the differences the stake-out controller computes, the orientation angle
// and the terrain model of the design heights. It is also the store of the
// hand-over values (the keys below) that whoever opens the stake-out puts
// in before the controller initialises; they are read once, there, and
// stay in the model.
//
// Differences are design minus current: delta northing and easting of the
// first and second ordinates (ordinate 1 northing, ordinate 2 easting,
// ordinate 3 height), delta height the design height plus the height
// offset minus the current one, delta Hz the angle from the reference
// direction to the design point; the model derives the 2D and 3D
// differences. Only the last recorded point id notifies the change subject
// (EV_LAST_RECORDED_POINT).
//
// The model holds a reference on its configuration model for its lifetime.
// A copy copies every value but the subject and takes its own reference.
#include "STO_ConfigModel.h"
#include "STO_Types.h"

#include "GMP_RefCountPtr.h"
#include "GMP_TerrainModel.h"
#include "SDI_Position.h"
#include "appframe/ABL_DataExchange.h"
#include "obs/OBS_Subject.h"

#include <memory>

namespace ABL {
class SurveyModelC;
}

namespace STO {

// Hand-over keys and the overload each is read with (ABL_DataExchange.h).
namespace HandOver {
constexpr const char* DATA_JOB = "DataJob";         // string
constexpr const char* DATA_DEVICE = "DataDevice";   // long
constexpr const char* MAP_POINT_SELECT = "MapPtSel"; // bool
constexpr const char* MANUAL_STAKE = "ManStake";    // bool
constexpr const char* STAKE_POSITION = "StkPos";    // bool: the six keys below follow
constexpr const char* STAKE_EAST = "StkPosE";       // double, ordinate 2
constexpr const char* STAKE_NORTH = "StkPosN";      // double, ordinate 1
constexpr const char* STAKE_HEIGHT = "StkPosH";     // double, ordinate 3
constexpr const char* STAKE_SYSTEM_KIND = "StkPosSysK"; // long, default 0
constexpr const char* STAKE_DATUM_KIND = "StkPosDatK";  // long, default 1
constexpr const char* STAKE_HEIGHT_KIND = "StkPosHtK";  // long, default 0
constexpr const char* DISPLAY_MASK = "DspMask";     // string
constexpr const char* DTM_USE = "DtmUse";           // long
constexpr const char* MANUAL_POINT_ID = "ManPtID";  // string
constexpr const char* POINT_SELECT = "PtSelect";    // string
constexpr const char* MAIN_TITLE = "MainTitle";     // string
constexpr const char* STORE_CLOSE = "StoreClose";   // bool
constexpr const char* HIDE_FK = "HideFK%ld";        // bool, n = 1 to 5
constexpr const char* HIDE_SHIFT_FK = "HideSHFK%ld"; // bool, n = 2 to 6
constexpr const char* F1_CONTINUES = "F1Cont";      // bool
constexpr const char* F4_POSITIONING = "F4Posit";   // bool
constexpr const char* STAKE_MODE = "StakeMode";     // long
constexpr const char* ORIENTATION = "Orientation";  // long
} // namespace HandOver

struct StakeoutModelDataC {
    ConfigModelC* config = nullptr;
    GMP::RefCountPtrC<GMP::TerrainModelC> terrain;
    StringC lastRecPtId;
    StringC stakePtId;
    SDI::PositionC lastStakePos;
    SDI::PositionC stakePos;
    ValueC deltaHz;
    ValueC deltaDist;
    ValueC deltaHt;
    ValueC deltaLength;
    ValueC deltaCross;
    ValueC deltaEasting;
    ValueC deltaNorthing;
    ValueC oriAngle;
};

class StakeoutModelC : public ABL::DataExchangeC {
public:
    explicit StakeoutModelC(ConfigModelC* config);
    StakeoutModelC(const StakeoutModelC& other);
    StakeoutModelC& operator=(const StakeoutModelC& other);
    ~StakeoutModelC() override;

    ConfigModelC* GetConfigModel() const { return m_data->config; }
    // This object as a survey model, when the concrete model is one.
    ABL::SurveyModelC* GetSurveyModel();
    OBS::SubjectC* GetSubject() { return &m_subject; }

    const StringC& GetStakePtId() const { return m_data->stakePtId; }
    void SetStakePtId(const StringC& id) { m_data->stakePtId = id; }
    const StringC& GetLastRecPtId() const { return m_data->lastRecPtId; }
    void SetLastRecPtId(const StringC& id);
    const SDI::PositionC& GetStakePos() const { return m_data->stakePos; }
    void SetStakePos(const SDI::PositionC& position) { m_data->stakePos = position; }
    const SDI::PositionC& GetLastStakePos() const { return m_data->lastStakePos; }
    void SetLastStakePos(const SDI::PositionC& position) { m_data->lastStakePos = position; }

    ValueC GetDeltaHz() const { return m_data->deltaHz; }
    void SetDeltaHz(const ValueC& v) { m_data->deltaHz = v; }
    ValueC GetDeltaDist() const { return m_data->deltaDist; }
    void SetDeltaDist(const ValueC& v) { m_data->deltaDist = v; }
    ValueC GetDeltaHt() const { return m_data->deltaHt; }
    void SetDeltaHt(const ValueC& v) { m_data->deltaHt = v; }
    ValueC GetDeltaLength() const { return m_data->deltaLength; }
    void SetDeltaLength(const ValueC& v) { m_data->deltaLength = v; }
    ValueC GetDeltaCross() const { return m_data->deltaCross; }
    void SetDeltaCross(const ValueC& v) { m_data->deltaCross = v; }
    ValueC GetDeltaEasting() const { return m_data->deltaEasting; }
    void SetDeltaEasting(const ValueC& v) { m_data->deltaEasting = v; }
    ValueC GetDeltaNorthing() const { return m_data->deltaNorthing; }
    void SetDeltaNorthing(const ValueC& v) { m_data->deltaNorthing = v; }
    ValueC GetOriAngle() const { return m_data->oriAngle; }
    void SetOriAngle(const ValueC& v) { m_data->oriAngle = v; }

    // Valid when both ordinate differences are.
    ValueC GetDelta2D() const;
    // Valid when the 2D difference and the height difference are.
    ValueC GetDelta3D() const;

    // Whether the height check is on and |delta height| is above its limit.
    bool IsHeightLimitExceeded() const;
    // Whether the position check is on and |2D difference| is above its
    // limit; never with terrain-model use 1. The argument does not count.
    bool IsPosLimitExceeded(bool) const;

    const GMP::RefCountPtrC<GMP::TerrainModelC>& GetTerrainModel() const { return m_data->terrain; }
    void SetTerrainModel(const GMP::RefCountPtrC<GMP::TerrainModelC>& terrain) { m_data->terrain = terrain; }

private:
    std::unique_ptr<StakeoutModelDataC> m_data;
    OBS::SubjectC m_subject;
};

} // namespace STO
