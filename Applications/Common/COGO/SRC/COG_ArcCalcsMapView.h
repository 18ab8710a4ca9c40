#pragma once
// The arc calculations' map page (the input screen's second tab): the
// start, second (method 0), end and offset point (task 2) picked in turn
// (the active control tells which: 102, 103, 104, 106; prompts 127, 149,
// 126 and 128). Once a calculation succeeded it draws the arc, for the
// centre its two radius lines, for an offset or base point the base and
// the offset point with the dashed line between them and, when the base
// point lies past the end or before the start, the arc's extension round
// the circle to it; the computed point with its label. Each pick
// recomputes the point.
//
// The segmentation's result map (SegmentationMapViewControllerC) draws the
// segmented line or arc only.
#include "COG_ElementMapView.h"

#include "GMP_CircularArc.h"
#include "GMP_Line.h"
#include "GMP_Point3D.h"
#include "GMP_RefCountPtr.h"
#include "uikit/GUI_Symbol.h"

namespace COG {

class ArcCalcsModelC;
class SegmentationModelC;

class ArcCalcsMapViewControllerC : public ElementMapViewC {
public:
    static constexpr unsigned short TOK_CHOOSE_START = 127;
    static constexpr unsigned short TOK_CHOOSE_SECOND = 149;
    static constexpr unsigned short TOK_CHOOSE_END = 126;
    static constexpr unsigned short TOK_CHOOSE_OFFSET = 128;

    // Plot mode: the result screen's map.
    explicit ArcCalcsMapViewControllerC(bool plotMode = false);
    // What the last refresh drew (empty geometries where nothing was).
    const GMP::CircularArcC& GetArc() const { return *m_arc; }
    const GMP::CircularArcC& GetExtensionArc() const { return *m_extension; }
    const GMP::LineC& GetOffsetLine() const { return *m_offset; }

    void RefreshApplicationData() override;

protected:
    unsigned short PromptOf(long control) const override;
    ODM::DbTechnicalPointRefC PointOf(long control) const override;
    long TakePick(long control, const ODM::DbTechnicalPointRefC& point, const StringC& id) override;
    void Recalculate() override;

private:
    ArcCalcsModelC* Model() const;

    GMP::RefCountPtrC<GUI::LineSymbolC> m_plainSymbol;
    GMP::RefCountPtrC<GUI::LineSymbolC> m_dashedSymbol;
    GMP::RefCountPtrC<GUI::PointSymbolIconC> m_pointSymbol;
    GMP::RefCountPtrC<GUI::TextSymbolC> m_labelSymbol;
    GMP::RefCountPtrC<GMP::CircularArcC> m_arc;
    GMP::RefCountPtrC<GMP::CircularArcC> m_extension;
    GMP::RefCountPtrC<GMP::LineC> m_offset;
};

class SegmentationMapViewControllerC : public COGOMapViewControllerC {
public:
    SegmentationMapViewControllerC();

    const GMP::LineC& GetLine() const { return *m_line; }
    const GMP::CircularArcC& GetArc() const { return *m_arc; }

    void OnMapActivated() override;
    void RefreshApplicationData() override;

private:
    GMP::RefCountPtrC<GUI::LineSymbolC> m_symbol;
    GMP::RefCountPtrC<GMP::LineC> m_line;
    GMP::RefCountPtrC<GMP::CircularArcC> m_arc;
};

} // namespace COG
