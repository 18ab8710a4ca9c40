#pragma once
// The arc calculations' result screen (child 5013 of the arc screen): the
// calculations' result screen (COG_CalcResult.h) showing the computed
// point, with a second page of the arc's figures (the offset point, its
// distance along the arc and offset for a base point; the radius, the
// arc's length and, for an offset or base point, the bearing from the base
// to the offset point). Its store completes the run's
// "CogoArcCalcsApplResults" record in the store's transaction; after it
// the screen closes with 1.
#include "COG_ArcCalcs.h"
#include "COG_CalcResult.h"

#include "appframe/ABL_DMPointNewModel.h"
#include "uikit/GUI_Dialog.h"

namespace GUI {
class ComboLineCtrlC;
}

namespace COG {

class ArcCalcsResultModelC : public ABL::DMPointNewModelC {
public:
    ArcCalcsResultModelC();

    // The arc calculation's model this screen shows and stores from.
    ArcCalcsModelC& Arc() const { return *static_cast<ArcCalcsModelC*>(m_arc.GetModel()); }
    void SetArc(ArcCalcsModelC* model) { (void)m_arc.SetModel(model); }

private:
    GUI::ModelHandlerC m_arc;
};

// The figures page: read-only lines.
class ArcCalcsResultDialogC : public GUI::StandardDialogC {
public:
    enum LineT : long {
        LINE_OFFSET_POINT = 101, LINE_DELTA_ARC = 102, LINE_DELTA_OFFSET = 103, LINE_RADIUS = 104,
        LINE_ARC_LENGTH = 105, LINE_OFFSET_BEARING = 106
    };

    ArcCalcsResultDialogC();
    ~ArcCalcsResultDialogC() override;
    void Show(const ArcCalcsModelC& model, unsigned short distanceKind);
    GUI::ComboLineCtrlC* GetLine(long id) const;

private:
    GUI::ComboLineCtrlC* m_offsetPoint;
    GUI::ComboLineCtrlC* m_deltaArc;
    GUI::ComboLineCtrlC* m_deltaOffset;
    GUI::ComboLineCtrlC* m_radius;
    GUI::ComboLineCtrlC* m_arcLength;
    GUI::ComboLineCtrlC* m_offsetBearing;
};

class ArcCalcsResultControllerC : public CalcResultControllerC {
public:
    ArcCalcsResultControllerC();

    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    ArcCalcsResultModelC* GetResultModel() const { return dynamic_cast<ArcCalcsResultModelC*>(GetModel()); }
    ArcCalcsResultDialogC* GetFiguresPage() const { return m_figures; }

    void OnControllerActivated() override;

protected:
    ODM::DbApplicationRefC RunRecord() const override;
    ConfigModelC* Settings() const override;
    void WriteResults(ODM::DbPointResultC& result) override;
    // The stored point joins the open coding lines and areas.
    void OnStored() override;

private:
    ArcCalcsResultDialogC* m_figures;
};

} // namespace COG
