#pragma once
// The intersections' result screen (controller 5009): the calculations'
// result screen (COG_CalcResult.h) showing solution 1. With two solutions
// F3 shows the other one ("SOL 2" / "SOL 1"); a store keeps the screen
// open on the solution not yet stored, and the screen closes with 1 once
// both are stored. The point result holds the points and the values of
// the method.
#include "COG_CalcResult.h"
#include "COG_Intersection.h"

#include "appframe/ABL_DMPointNewModel.h"

namespace COG {

class IntersectionResultModelC : public ABL::DMPointNewModelC {
public:
    IntersectionResultModelC();

    // The intersection's state this screen stores from.
    IntersectionModelC& Intersection() const
    {
        return *static_cast<IntersectionModelC*>(m_intersection.GetModel());
    }

    bool m_twoSolutions = false;
    bool m_flag = true;
    bool m_pending = false;
    bool m_solution1Shown = true;
    bool m_solution1Stored = false;
    bool m_solution2Stored = false;

private:
    GUI::ModelHandlerC m_intersection;
};

class IntersectionResultControllerC : public CalcResultControllerC {
public:
    static constexpr long CONTROLLER_ID = 5009;

    IntersectionResultControllerC();

    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    IntersectionResultModelC* GetResultModel() const { return dynamic_cast<IntersectionResultModelC*>(GetModel()); }

    void OnControllerActivated() override;
    void OnF1Pressed() override;
    void OnF3Pressed() override;

protected:
    ODM::DbApplicationRefC RunRecord() const override;
    ConfigModelC* Settings() const override;
    [[nodiscard]] bool WriteResults(ODM::DbPointResultC& result) override;
    // With two solutions the other one is offered until both are stored.
    bool KeepOpenAfterStore() override;
    bool KeepOpenAfterAveraging() const override;
    bool HandsMapPtSel() const override { return false; }
    // The id stake-out ended on becomes the new point's.
    void OnStakeoutClosed(const StringC& pointId) override;

private:
    // Shows solution 1 or 2 with its title and F3 label.
    void ShowSolution(bool first);
};

} // namespace COG
