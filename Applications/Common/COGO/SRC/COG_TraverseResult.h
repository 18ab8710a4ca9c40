#pragma once
// The traverse's result screen (controller 5008): the calculations' result
// screen (COG_CalcResult.h) showing the computed point; its point result
// holds the leg. After a store the leg is kept and the screen closes
// with 1.
//
// The result model is the framework's new-point model with a copy of the
// traverse's state beside it (the calculation part of TraverseModelC).
#include "COG_CalcResult.h"
#include "COG_Traverse.h"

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

class TraverseResultControllerC : public CalcResultControllerC {
public:
    static constexpr long CONTROLLER_ID = 5008;

    TraverseResultControllerC();

    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    TraverseResultModelC* GetResultModel() const { return dynamic_cast<TraverseResultModelC*>(GetModel()); }

    void OnControllerActivated() override;
    void OnF1Pressed() override;

    // The direction as the record keeps it: one within 1e-10 of a full
    // turn is 0.
    static double StoredDirection(double direction);

protected:
    ODM::DbApplicationRefC RunRecord() const override;
    ConfigModelC* Settings() const override;
    [[nodiscard]] bool WriteResults(ODM::DbPointResultC& result) override;
    void OnStored() override;
    // Only a point of class 35 is averaged.
    bool MayAverage(const ODM::DbTechnicalPointRefC& point) const override;
};

} // namespace COG
