#pragma once
// The traverse's map page: the legs stored so far (a continued leg with an
// arrow, a side shot patterned; a leg with an offset along its direction
// for its distance, then across to its point), the current backsight
// line (angle method), the current leg and the new point with its label.
// On the traverse screen (normal mode) a pick sets the From point (active
// control 101, prompt 93) or the To point (102, prompt 100) and
// recomputes; map F3 stores a side shot. On the result screen (plot mode)
// the map shows only the known points of the traverse.
#include "COG_MapView.h"

#include "GMP_Line.h"
#include "GMP_Point3D.h"
#include "GMP_RefCountPtr.h"
#include "uikit/GUI_Symbol.h"

#include <vector>

namespace COG {

class TraverseModelC;

class TraverseMapViewControllerC : public COGOMapViewControllerC {
public:
    static constexpr unsigned short TOK_CHOOSE_FROM = 93;
    static constexpr unsigned short TOK_CHOOSE_TO = 100;
    static constexpr unsigned short TOK_SIDE_SHOT = 47;

    explicit TraverseMapViewControllerC(bool plotMode);

    void SetActiveControl(long control);
    long GetActiveControl() const { return GetActiveControlID(); }
    // The lines drawn last, in drawing order, and the new point.
    const std::vector<GMP::RefCountPtrC<GMP::LineC>>& GetDrawnLines() const { return m_drawn; }

    void OnMapActivated() override;
    void OnMapEvent(unsigned short event, unsigned long parameter) override;
    void RefreshApplicationData() override;
    void OnMapF3Pressed() override;
    void UpdateMessageLine() const;

private:
    // The traverse model, also the one a result screen's model holds.
    TraverseModelC* Model() const;
    // A line from `from` to `to` with `symbol`, kept in the drawn lines.
    void DrawLine(const GMP::Point3DC& from, const GMP::Point3DC& to, GUI::SymbolC* symbol);
    // A leg from `from` along survey `direction` for `distance`, then
    // across to `to` when `offset` is not 0, else straight to `to`.
    void DrawLeg(const GMP::Point3DC& from, const GMP::Point3DC& to, double direction, double distance, double offset,
                 GUI::SymbolC* symbol);

    GMP::RefCountPtrC<GUI::LineSymbolC> m_backsightSymbol;
    GMP::RefCountPtrC<GUI::LineSymbolC> m_sideShotSymbol;
    GMP::RefCountPtrC<GUI::LineSymbolC> m_legSymbol;
    GMP::RefCountPtrC<GUI::PointSymbolIconC> m_pointSymbol;
    GMP::RefCountPtrC<GUI::TextSymbolC> m_labelSymbol;
    GMP::RefCountPtrC<GMP::Point3DC> m_point;
    std::vector<GMP::RefCountPtrC<GMP::LineC>> m_drawn;
};

} // namespace COG
