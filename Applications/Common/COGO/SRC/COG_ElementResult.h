#pragma once
// What the line and arc result screens share: the calculations' result
// screen (COG_CalcResult.h) over the calculation's model, showing the
// computed point, with a second page of the calculation's figures and a
// third of the point's codes (ABL_CodesControllerConfig.h). Its store
// checks the codes first (a refused value shows the codes page, a code
// that does not fit the id stores nothing) and writes the codes and the
// run's record in the store's transaction (WriteRecord); after it the
// stored point joins the job's open coding lines and areas and the screen
// closes with 1.
#include "COG_CalcResult.h"
#include "COG_ElementCalcs.h"

#include "appframe/ABL_CodesControllerConfig.h"
#include "appframe/ABL_DMPointNewModel.h"

namespace GUI {
class StandardDialogC;
}

namespace COG {

class ElementResultModelC : public ABL::DMPointNewModelC {
public:
    // Holds `model` until a calculation's model is set.
    explicit ElementResultModelC(ElementModelC* model);

    ElementModelC& Element() const { return *static_cast<ElementModelC*>(m_element.GetModel()); }
    void SetElement(ElementModelC* model) { (void)m_element.SetModel(model); }

private:
    GUI::ModelHandlerC m_element;
};

class ElementResultControllerC : public CalcResultControllerC {
public:
    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    ElementResultModelC* GetResultModel() const { return dynamic_cast<ElementResultModelC*>(GetModel()); }

    void OnControllerActivated() override;

protected:
    ElementResultControllerC(ElementResultModelC* model, const char* logSource);
    // `figures` becomes the second page (false, and it deleted, when it
    // cannot), the codes the third.
    [[nodiscard]] bool AddFiguresPage(GUI::StandardDialogC* figures);

    [[nodiscard]] bool CheckPointId(const StringC& id) override;
    ODM::DbApplicationRefC RunRecord() const override;
    ConfigModelC* Settings() const override;
    [[nodiscard]] bool WriteResults(ODM::DbPointResultC& result) override;
    void OnStored() override;

    // The title for the calculation's task; its figures on the second page.
    virtual unsigned short TitleToken() const = 0;
    virtual void ShowFigures(unsigned short distanceKind) = 0;
    // Writes the run's record on `run` for the point stored under `id` at
    // `position` (as the page shows them) with time stamp `time`.
    virtual void WriteRecord(ODM::DbApplicationC& run, const StringC& id, const SDI::PositionC& position,
                             double time) = 0;

private:
    const char* m_logSource;
    ABL::CodesControllerConfigC m_codes;
    int m_codesPage = -1;
};

} // namespace COG
