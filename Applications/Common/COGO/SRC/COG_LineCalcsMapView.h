#pragma once
// The line calculations' map page (the input screen's second tab): the
// start, end and offset point picked in turn (the active control tells
// which: 102 start, 103 end, 106 offset point; prompts 127, 126 and 128),
// the line drawn with an arrow from its start to its end, the computed
// point with its label, the offset line from it to the offset point (task
// 0) or to its foot on the line (task 1), and, when the foot lies before
// the start or past the end, the line's dashed extension from that end to
// the foot as the map places it (the offset line then dashed too). Each
// pick recomputes the point.
#include "COG_ElementMapView.h"

#include "GMP_Line.h"
#include "GMP_Point3D.h"
#include "GMP_RefCountPtr.h"
#include "uikit/GUI_Symbol.h"

namespace COG {

class LineCalcsModelC;

class LineCalcsMapViewControllerC : public ElementMapViewC {
public:
    static constexpr unsigned short TOK_CHOOSE_START = 127;
    static constexpr unsigned short TOK_CHOOSE_END = 126;
    static constexpr unsigned short TOK_CHOOSE_OFFSET = 128;

    // Plot mode: the result screen's map.
    explicit LineCalcsMapViewControllerC(bool plotMode = false);
    // What the last refresh drew (empty geometries where nothing was).
    const GMP::LineC& GetLine() const { return *m_line; }
    const GMP::LineC& GetExtension() const { return *m_extension; }
    const GMP::LineC& GetOffsetLine() const { return *m_offset; }
    bool IsOffsetDashed() const { return m_offsetDashed; }

    void RefreshApplicationData() override;

protected:
    unsigned short PromptOf(long control) const override;
    ODM::DbTechnicalPointRefC PointOf(long control) const override;
    long TakePick(long control, const ODM::DbTechnicalPointRefC& point, const StringC& id) override;
    void Recalculate() override;

private:
    LineCalcsModelC* Model() const;

    GMP::RefCountPtrC<GUI::LineSymbolC> m_arrowSymbol;
    GMP::RefCountPtrC<GUI::LineSymbolC> m_plainSymbol;
    GMP::RefCountPtrC<GUI::LineSymbolC> m_dashedSymbol;
    GMP::RefCountPtrC<GUI::PointSymbolIconC> m_pointSymbol;
    GMP::RefCountPtrC<GUI::TextSymbolC> m_labelSymbol;
    GMP::RefCountPtrC<GMP::LineC> m_line;
    GMP::RefCountPtrC<GMP::LineC> m_extension;
    GMP::RefCountPtrC<GMP::LineC> m_offset;
    GMP::RefCountPtrC<GMP::Point3DC> m_point;
    bool m_offsetDashed = false;
};

} // namespace COG
