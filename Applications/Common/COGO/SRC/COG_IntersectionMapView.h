#pragma once
// The intersections' map page: the construction of the method (bearing
// lines, circles, the lines through the known points, dashed lines towards
// the solution extended to the map's edge) and the solutions with their
// labels. On the intersection screen (input mode) a pick fills the point
// the active control names (101 to 104, prompts 95 to 98), moves on
// (method 4 cycles through four points, the others through two) and
// recomputes; on the result screen (plot mode) the map shows only the
// calculation's known points. Lines drawn without a solution are L long:
// 10, or 10 / 6,370,000 on a geographic system (kind 2).
#include "COG_MapView.h"

#include "GMP_CircularArc.h"
#include "GMP_Line.h"
#include "GMP_Point3D.h"
#include "GMP_RefCountPtr.h"
#include "uikit/GUI_Symbol.h"

#include <array>

namespace GMP {
class SpatialReferenceC;
}

namespace COG {

class IntersectionModelC;

class IntersectionMapViewControllerC : public COGOMapViewControllerC {
public:
    static constexpr unsigned short TOK_CHOOSE_POINT_1 = 95; // to 98 for point 4
    static constexpr double LINE_LENGTH = 10.0;
    static constexpr double LINE_LENGTH_GEOGRAPHIC = 10.0 / 6370000.0;

    explicit IntersectionMapViewControllerC(bool plotMode);

    void SetActiveControl(long control);
    long GetActiveControl() const { return GetActiveControlID(); }
    // The default line length on a frame (the active system's).
    static double LineLength(const GMP::SpatialReferenceC* frame);
    // What the last refresh drew.
    const std::array<GMP::RefCountPtrC<GMP::LineC>, 2>& GetLines() const { return m_lines; }
    const std::array<GMP::RefCountPtrC<GMP::LineC>, 2>& GetConstructionLines() const { return m_construction; }
    const std::array<GMP::RefCountPtrC<GMP::CircularArcC>, 2>& GetCircles() const { return m_circles; }
    const std::array<GMP::RefCountPtrC<GMP::Point3DC>, 2>& GetSolutions() const { return m_solutions; }

    void OnMapActivated() override;
    void OnMapEvent(unsigned short event, unsigned long parameter) override;
    void RefreshApplicationData() override;
    void UpdateMessageLine() const;

private:
    // The intersection model, also the one a result screen's model holds.
    IntersectionModelC* Model() const;
    // Rebuilds the geometry from the model; false when it cannot be placed.
    bool BuildGeometry(const IntersectionModelC& model);
    // Construction lines 1 and (by the method) 2 run to the map's edge.
    void ExtendToView();

    GMP::RefCountPtrC<GUI::LineSymbolC> m_arrowSymbol;
    GMP::RefCountPtrC<GUI::LineSymbolC> m_plainSymbol;
    GMP::RefCountPtrC<GUI::LineSymbolC> m_dashedSymbol;
    GMP::RefCountPtrC<GUI::LineSymbolC> m_dashedArrowSymbol;
    std::array<GMP::RefCountPtrC<GUI::TextSymbolC>, 3> m_labels;
    GMP::RefCountPtrC<GUI::PointSymbolIconC> m_solutionIcon;
    std::array<GMP::RefCountPtrC<GMP::LineC>, 2> m_lines;
    std::array<GMP::RefCountPtrC<GMP::LineC>, 2> m_construction;
    std::array<GMP::RefCountPtrC<GMP::CircularArcC>, 2> m_circles;
    std::array<GMP::RefCountPtrC<GMP::Point3DC>, 2> m_solutions;
    unsigned short m_method = 1;
};

} // namespace COG
