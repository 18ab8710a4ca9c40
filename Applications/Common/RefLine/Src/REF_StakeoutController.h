#pragma once
// The reference line part of the stake-out controller, beside the
// stake-out's own: it turns a station and offset on the reference into the
// stake point, walks a grid of stations and offsets, and relates the
// measured position to the reference (station, offset, remaining distance,
// height above the reference).
//
// Stake points. A single point is the entered station and offset (and
// height difference); a grid point is start + station interval x station
// index and offset interval x offset index. On an arc every grid row runs
// parallel to the normal at the arc's start, so a grid point's offset on
// the arc is projected while the row keeps its nominal offset. The stake
// point gets a height (grids always, single points when one was entered)
// from the reference: between its end heights (setting 0, both ends with
// height), the start's height (1) or the terrain model with the height
// shift (2); otherwise it has none.
//
// Grid walking: F4 goes to the next station; storing goes to the next
// station too and remembers the stored point's station; the next row (F5)
// starts at the first station again (pattern 0) or at the station of the
// last stored point and walks the other way (pattern 1). The grid has no
// bounds: stations before the start are negative.
//
// The models are the parts of one stake-out model; they outlive the part.
#include "REF_StakeoutModel.h"

#include "utilkit/String.h"

namespace SDI {
class PositionC;
}

namespace STO {
class StakeoutModelC;
}

namespace REF {

class RefLineModelC;
class DbStakeoutResultAccessorC;

class StakeoutControllerC {
public:
    // Whence the height difference of the measured position is taken.
    enum HeightSourceT : int32_t { HS_NONE = 0, HS_STAKE_POINT = 1, HS_MANUAL = 2 };
    // Title text of a grid point.
    static constexpr unsigned short TOK_GRID_TITLE = 164;

    StakeoutControllerC(StakeoutModelC* reference, STO::StakeoutModelC* stakeout);
    virtual ~StakeoutControllerC() = default;
    StakeoutControllerC(const StakeoutControllerC&) = delete;
    StakeoutControllerC& operator=(const StakeoutControllerC&) = delete;

    StakeoutModelC* GetRefStakeoutModel() const { return m_reference; }
    RefLineModelC* GetRefLineModel() const { return m_reference->GetRefLineModel(); }
    bool IsGridTask() const;

    void SetHeightSource(int32_t source) { m_heightSource = source; }
    int32_t GetHeightSource() const { return m_heightSource; }
    int16_t GetGridOffsetIndex() const { return m_gridOffsetIndex; }
    int16_t GetGridStationIndex() const { return m_gridStationIndex; }

    // At each activation: the reference's direction or radius, the grid
    // from its first point, the stake point and its design height.
    void InitStakeout();
    // The stake point of the entered values or the grid's indices into both
    // models; invalid for an empty reference.
    void ComputeStakePoint();
    // The design height of height source 2: the grid point's, the terrain
    // model's or the entered one.
    void UpdateDesignHeight();
    // The grid point's station and offset in the title (token 164).
    void ShowGridTitle();
    // The grid point's station and offset as the stake point's and the
    // survey model's point id.
    void SetGridPointId();
    // The next station; without `keepSaved` the current one is remembered
    // as where the next row begins.
    void NextGridPoint(bool keepSaved);
    // The next row of the grid, from where its pattern says.
    void NextGridRow();
    // "%+03.2f %+03.2f" of the grid point's station and offset, or
    // "---.-- ---.--" while the stake point is not a grid position.
    StringC GridPointText() const;

    // The measured grid position relative to the reference: current
    // station, offset and remaining distance, all invalid without
    // projection. The stake position does not count.
    void CalcLineResults(const SDI::PositionC& measured, const SDI::PositionC& stake);
    void CalcArcResults(const SDI::PositionC& measured, const SDI::PositionC& stake);
    // The height difference of the source into the stake-out model and the
    // measured height above the reference.
    void CalcHeightResults(const SDI::PositionC& measured, const SDI::PositionC& stake);

    // The direction the stake-out is oriented along the reference: the
    // line's, or the arc's at its start (survey angles); invalid for an
    // empty reference.
    STO::ValueC ReferenceOrientation() const;

    // The record "RefLineStakeoutResult" of the stored point.
    void WriteStakeoutResult(DbStakeoutResultAccessorC& record) const;

protected:
    // Shows the title of a grid point.
    virtual void SetGridTitle(const StringC& title) = 0;
    // The survey model's point id (the stake-out's point id while storing).
    virtual void SetSurveyPointId(const StringC& id) = 0;

private:
    void CalcCurrentResults(const SDI::PositionC& measured);
    double GridStation() const;
    double GridOffset() const;

    StakeoutModelC* m_reference;
    STO::StakeoutModelC* m_stakeout;
    int32_t m_heightSource = HS_STAKE_POINT;
    int16_t m_gridOffsetIndex = 0;
    int16_t m_gridStationIndex = 0;
    int16_t m_gridStationStep = 1;
    int16_t m_savedStationIndex = 0;
};

} // namespace REF
