#pragma once
// The traverse's result screen (controller 5008): the new-point screen of
// the framework showing the computed point; its store (F1) writes, in one
// transaction, the point, its quality (from the settings), its creator
// (the run's application record) and a point result (role
// "PointCalculated") with the leg's values: all of it or nothing. A store
// that fails is shown and leaves the screen open, so that the retry stores
// the point once. The leg is then kept and the screen closes with 1.
//
// The result model is the framework's new-point model with a copy of the
// traverse's state beside it (the calculation part of TraverseModelC).
#include "COG_Traverse.h"

#include "appframe/ABL_DMPointNewController.h"
#include "appframe/ABL_DMPointNewModel.h"

namespace COG {

class TraverseResultModelC : public ABL::DMPointNewModelC {
public:
    TraverseResultModelC();

    // The traverse's state this screen stores from.
    TraverseModelC& Traverse() const { return *static_cast<TraverseModelC*>(m_traverse.GetModel()); }

    bool m_flag = true;
    bool m_pending = false;

private:
    GUI::ModelHandlerC m_traverse;
};

class TraverseResultControllerC : public ABL::DMPointNewControllerC {
public:
    static constexpr long CONTROLLER_ID = 5008;
    static constexpr unsigned long MSG_NOT_STORED = 5518;
    static constexpr unsigned long MSG_NO_RUN_RECORD = 5515;

    TraverseResultControllerC();

    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    TraverseResultModelC* GetResultModel() const { return dynamic_cast<TraverseResultModelC*>(GetModel()); }

    void OnControllerActivated() override;
    void OnF1Pressed() override;

    // Quality, creator and point result of the point just stored, inside
    // the caller's transaction; false when there is no stored point.
    [[nodiscard]] bool StoreResults();
    static StringC DetermineQuadrant(double direction);
    // The direction as the record keeps it: one within 1e-10 of a full
    // turn is 0.
    static double StoredDirection(double direction);

protected:
    [[nodiscard]] bool Store() override;
};

} // namespace COG
