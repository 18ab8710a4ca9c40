#pragma once
// The line calculations' result screen (child 5011 of the line screen,
// COG_ElementResult.h): the computed point, and on the second page the
// line's figures (the offset point, its station and offset for a base
// point; the line's length and azimuth and the offset bearing). Its store
// completes the run's "CogoLineCalcsApplResults" record.
#include "COG_ElementResult.h"
#include "COG_LineCalcs.h"

#include "uikit/GUI_Dialog.h"

namespace GUI {
class ComboLineCtrlC;
}

namespace COG {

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

class LineCalcsResultControllerC : public ElementResultControllerC {
public:
    LineCalcsResultControllerC();

    LineCalcsModelC& Line() const { return static_cast<LineCalcsModelC&>(GetResultModel()->Element()); }
    LineCalcsResultDialogC* GetFiguresPage() const { return m_figures; }

    // The direction from the line towards the offset side: the azimuth
    // turned a quarter right for a positive offset, else left, in [0, 2 pi).
    static double OffsetBearing(double azimuth, double offset);

protected:
    unsigned short TitleToken() const override;
    void ShowFigures(unsigned short distanceKind) override;
    void WriteRecord(ODM::DbApplicationC& run, const StringC& id, const SDI::PositionC& position,
                     double time) override;

private:
    LineCalcsResultDialogC* m_figures;
};

} // namespace COG
