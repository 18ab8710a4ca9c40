#pragma once
// The base of the calculations' result screens: the framework's new-point
// screen whose store (F1) writes, in one transaction, the point and what a
// calculation keeps with it (its quality from the settings, its creator,
// the run's application record, and a point result of role
// "PointCalculated" with the calculation's values): all of it or nothing.
// A store that fails is shown and leaves the screen open, so that the
// retry stores the point once; a run without its application record
// stores nothing (a point is never attached to an earlier run).
//
// Averaging. After a store under an id the job held already, the
// framework's averaging helper averages the id's points of class 35 by the
// job's averaging mode; what the user is told, and whether the point
// editor opens on its averaging page (child AVERAGING_PANEL_ID, above the
// pages' ids, which the result map takes from too; the screen staying open
// until it closes), is the measuring layer's report
// (GBL::MeasurementC::AveragingReport); a message with the number of points
// stays a second before the screen goes on. The averaging runs after the
// store's commit (the helper works in transactions of its own).
#include "appframe/ABL_DMPointNewController.h"

#include "Api/ODM_DbApplicationRef.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "appframe/ABL_AverageHelper.h"
#include "utilkit/String.h"

#include <memory>

namespace ODM {
class DbPointResultC;
}

namespace COG {

class COGOMapViewControllerC;
class ConfigModelC;

class CalcResultControllerC : public ABL::DMPointNewControllerC {
public:
    static constexpr unsigned long MSG_NOT_STORED = 5518;
    static constexpr unsigned long MSG_NO_RUN_RECORD = 5515;

    // Children: the pages take the first ids (the coordinates page 1).
    static constexpr long STAKEOUT_ID = 11;
    static constexpr long AVERAGING_PANEL_ID = 12;
    static constexpr long STAKEOUT_CONTROLLER = 1001;
    static constexpr unsigned long MSG_NO_STAKEOUT = 470;

    // "NE", "SE", "SW" or "NW" of a direction brought into [0, 2 pi).
    static StringC DetermineQuadrant(double direction);

    // True when the averaging page has been opened.
    [[nodiscard]] bool HandlePointAveraging();
    // Whether the last store's averaging told the user its outcome on the
    // message line: the calculation screen then leaves it there.
    [[nodiscard]] bool ToldAveraging() const { return m_toldAveraging; }
    // The averaging page (GBL::MeasurementC::ShowAveragingPage) on the
    // measurement job; true when it shows.
    bool ShowPointAveragingPanel();
    bool ConfirmClose(bool ask) override;
    void OnActiveControllerClosed(long id, long code) override;
    void OnF5Pressed() override;
    ABL::AverageHelperC* GetAverageHelper() const { return m_averageHelper.get(); }
    // The result map (plot mode), null when the screen has none.
    COGOMapViewControllerC* GetMapPage() const { return m_map; }
    // The result map is activated whenever its tab is shown.
    void OnTabChange(unsigned char newIndex, unsigned char oldIndex) override;

protected:
    CalcResultControllerC();

    // Adds the result map after the screen's pages (tab title 99), on the
    // screen's model; false when it is refused (and deleted).
    bool AddMapPage(COGOMapViewControllerC* map);

    [[nodiscard]] bool Store() override;
    // The run's application record and settings.
    virtual ODM::DbApplicationRefC RunRecord() const = 0;
    virtual ConfigModelC* Settings() const = 0;
    // Writes the calculation's values on `result` (the stored point's
    // point result), inside the store's transaction; false (the user told
    // why) leaves nothing of the store in the job.
    [[nodiscard]] virtual bool WriteResults(ODM::DbPointResultC& result) = 0;
    // After a store that reached the job.
    virtual void OnStored() {}
    // After a store, when the screen is asked to close: true keeps it
    // open. The default: the averaging (its page keeps the screen open).
    virtual bool KeepOpenAfterStore() { return HandlePointAveraging(); }
    // Whether the screen stays open when the averaging page closes.
    virtual bool KeepOpenAfterAveraging() const { return false; }
    // Whether the hand-over switches the stake-out map's point picking off.
    virtual bool HandsMapPtSel() const { return true; }
    // The stake-out screen that closes; the point id it ended on.
    virtual void OnStakeoutClosed(const StringC& /*pointId*/) {}
    // Whether the stored point may be averaged at all.
    virtual bool MayAverage(const ODM::DbTechnicalPointRefC& /*point*/) const { return true; }

private:
    // Quality, creator and point result of the point just stored; false
    // when there is none.
    [[nodiscard]] bool StoreResults();

    std::unique_ptr<ABL::AverageHelperC> m_averageHelper;
    COGOMapViewControllerC* m_map = nullptr;
    bool m_justStored = false;
    bool m_toldAveraging = false;
};

} // namespace COG
