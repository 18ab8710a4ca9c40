#pragma once
// The arc calculations' result screen (child 5013 of the arc screen,
// COG_ElementResult.h): the computed point, and on the second page the
// arc's figures (the offset point, its distance along the arc and offset
// for a base point; the radius, the arc's length and, for an offset or base
// point, the bearing from the base to the offset point). Its store
// completes the run's "CogoArcCalcsApplResults" record.
#include "COG_ArcCalcs.h"
#include "COG_ElementResult.h"

#include "uikit/GUI_Dialog.h"

namespace GUI {
class ComboLineCtrlC;
}

namespace COG {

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

class ArcCalcsResultControllerC : public ElementResultControllerC {
public:
    ArcCalcsResultControllerC();

    ArcCalcsModelC& Arc() const { return static_cast<ArcCalcsModelC&>(GetResultModel()->Element()); }
    ArcCalcsResultDialogC* GetFiguresPage() const { return m_figures; }

protected:
    unsigned short TitleToken() const override;
    void ShowFigures(unsigned short distanceKind) override;
    void WriteRecord(ODM::DbApplicationC& run, const StringC& id, const SDI::PositionC& position,
                     double time) override;

private:
    ArcCalcsResultDialogC* m_figures;
};

} // namespace COG
