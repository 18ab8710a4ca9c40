#pragma once
// The line calculations' result screen (child 5011 of the line screen):
// the calculations' result screen (COG_CalcResult.h) showing the computed
// point, with a second page of the line's figures (the offset point, its
// station and offset for a base point; the line's length and azimuth and
// the offset bearing). Its store completes the run's
// "CogoLineCalcsApplResults" record in the store's transaction; after it
// the screen closes with 1.
#include "COG_CalcResult.h"
#include "COG_LineCalcs.h"

#include "appframe/ABL_DMPointNewModel.h"
#include "uikit/GUI_Dialog.h"

namespace GUI {
class ComboLineCtrlC;
}

namespace COG {

class LineCalcsResultModelC : public ABL::DMPointNewModelC {
public:
    LineCalcsResultModelC();

    // The line calculation's model this screen shows and stores from.
    LineCalcsModelC& Line() const { return *static_cast<LineCalcsModelC*>(m_line.GetModel()); }
    void SetLine(LineCalcsModelC* model) { (void)m_line.SetModel(model); }

private:
    GUI::ModelHandlerC m_line;
};

// The figures page: read-only lines.
class LineCalcsResultDialogC : public GUI::StandardDialogC {
public:
    enum LineT : long {
        LINE_OFFSET_POINT = 101, LINE_DELTA_LINE = 102, LINE_DELTA_OFFSET = 103, LINE_LENGTH = 104,
        LINE_AZIMUTH = 105, LINE_OFFSET_BEARING = 106
    };

    LineCalcsResultDialogC();
    ~LineCalcsResultDialogC() override;
    // The figures of `model`, with its distance kind's labels.
    void Show(const LineCalcsModelC& model, unsigned short distanceKind);
    GUI::ComboLineCtrlC* GetLine(long id) const;

private:
    GUI::ComboLineCtrlC* m_offsetPoint;
    GUI::ComboLineCtrlC* m_deltaLine;
    GUI::ComboLineCtrlC* m_deltaOffset;
    GUI::ComboLineCtrlC* m_length;
    GUI::ComboLineCtrlC* m_azimuth;
    GUI::ComboLineCtrlC* m_offsetBearing;
};

class LineCalcsResultControllerC : public CalcResultControllerC {
public:
    static constexpr long FIGURES_PAGE = 2;

    LineCalcsResultControllerC();

    [[nodiscard]] bool SetModel(GUI::ModelC* model) override;
    LineCalcsResultModelC* GetResultModel() const { return dynamic_cast<LineCalcsResultModelC*>(GetModel()); }
    LineCalcsResultDialogC* GetFiguresPage() const { return m_figures; }

    void OnControllerActivated() override;

    // The direction from the line towards the offset side: the azimuth
    // turned a quarter right for a positive offset, else left, in [0, 2 pi).
    static double OffsetBearing(double azimuth, double offset);

protected:
    ODM::DbApplicationRefC RunRecord() const override;
    ConfigModelC* Settings() const override;
    void WriteResults(ODM::DbPointResultC& result) override;
    // The stored point joins the open coding lines and areas.
    void OnStored() override;

private:
    LineCalcsResultDialogC* m_figures;
};

} // namespace COG
