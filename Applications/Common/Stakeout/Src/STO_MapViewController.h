#pragma once
// The map side of the stake-out controller. It opens the two jobs a
// stake-out works with (the measurement job, where staked points are
// stored, and the data job, which holds the design points), lays out the
// map's layers, writes the height difference and the horizontal distance
// to the design point in the map's corner and keeps two track objects on
// the map: the current position with the sensor's target symbol and an
// arrow a third of the way towards the design point. A point picked in the
// map becomes the design point.
//
// The map page is a page of the stake-out dialog (SetMapPage), not a
// dialog of its own. Without a map page, a track layer or a static
// graphics layer the matching refresh steps do nothing.
#include "STO_StakeoutModel.h"

#include "appframe/ABL_FeatureLayer.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_MapController.h"
#include "appframe/ABL_SurveyPointLayer.h"
#include "appframe/ABL_TrackLayer.h"

#include <memory>

namespace STO {

enum TrackObjectsT : long { TO_CURRENT_POSITION = 0, TO_DIRECTION_ARROW = 1 };

struct MapViewControllerDataC {
    bool hasDataJob = true;
    ABL::JobHelperC measJob;
    ABL::JobHelperC dataJob;
    GMP::RefCountPtrC<ABL::SurveyPointLayerC> measPointLayer;
    GMP::RefCountPtrC<ABL::FeatureLayerC> measFeatureLayer;
};

class MapViewControllerC : public ABL::MapControllerC {
public:
    // Text tokens of the map's difference lines and keys.
    static constexpr unsigned short TOK_CUT = 24;
    static constexpr unsigned short TOK_DELTA_HEIGHT = 25;
    static constexpr unsigned short TOK_DELTA_DISTANCE = 98;
    static constexpr unsigned short TOK_MAP_SHF2 = 5630;
    static constexpr unsigned short TOK_MAP_SHF4 = 7028;
    static constexpr unsigned short TOK_MAP_SHF5 = 7031;
    // The difference lines of the static graphics layer.
    static constexpr long ELEMENT_HEIGHT = 0;
    static constexpr long ELEMENT_DISTANCE = 1;

    explicit MapViewControllerC(GUI::ApplicationC* application);
    ~MapViewControllerC() override;

    [[nodiscard]] bool HasDataJob() const { return m_data->hasDataJob; }
    void HasDataJob(bool has) { m_data->hasDataJob = has; }
    ABL::JobHelperC& GetMeasJob() { return m_data->measJob; }
    ABL::JobHelperC& GetDataJob() { return m_data->dataJob; }

    // The stake-out model; null when the controller holds another.
    StakeoutModelC* GetModel() const { return dynamic_cast<StakeoutModelC*>(GUI::ControllerC::GetModel()); }

    void OnEventArrived(unsigned short event, unsigned long param) override;
    // The difference texts and the track objects after a new result.
    virtual void RefreshTrackPos();
    virtual bool RemoveTrackObject(TrackObjectsT id);
    virtual bool UpdateTrackObject(TrackObjectsT id, const ABL::TrackLayerC::GeometryPtrT& geometry,
                                   const ABL::TrackLayerC::SymbolPtrT& symbol, ABL::TrackLayerC::T_ShowPath showPath,
                                   bool visible);
    // The bitmap of the target symbol of the current position.
    virtual unsigned short GetTargetBitmapIndex() const = 0;

    void OnInitController() override;

    // The value part of a difference line: ":     -----" without a value,
    // ":XXXXXX.XXX" from 999999.5 on, else ":%10.3f".
    static StringC DifferenceValueText(const ValueC& value);
    // A label padded with spaces to at least four characters.
    static StringC PaddedLabel(StringC label);

protected:
    // What the map of a design point picked in it hands on: the stake-out
    // controller keeps its stake page in step. Nothing here.
    virtual void OnDesignPointPicked() {}

private:
    void RefreshDifferenceTexts(const StakeoutModelC& model, bool heightOnly);
    void RefreshTrackObjects(StakeoutModelC& model, bool heightOnly);
    void Redraw();
    [[nodiscard]] bool IsHeightOnly() const;

    std::unique_ptr<MapViewControllerDataC> m_data;
};

} // namespace STO
