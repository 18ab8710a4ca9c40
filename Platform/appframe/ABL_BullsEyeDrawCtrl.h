#pragma once
// The navigation graphic of the measuring screens: a target of two rings
// around the design point, with the pieces a screen needs to find its way
// to it (scale, orientation line or arc, compass, north, sun and
// orientation-point symbols, a direction arrow). A derived control puts the
// pieces together in its Draw; this one only clears its area there.
//
// Decisions of this stand-in:
// - The graphic is drawn in the oriented frame: the reference direction
//   of the view, whose bearing is the orientation angle, is up, so that a
//   bearing b shows at b minus the orientation angle clockwise from the top
//   and north at minus the orientation angle. Distances are metres, angles
//   radians clockwise. SetPointDistances(x, y) gives the point the graphic
//   shows relative to the design point at its centre in that frame (x to
//   the right of the reference direction, y along it), and the arrow angle
//   is taken from the reference direction; the orientation line and arc
//   angles are bearings.
// - The centre is the middle of the drawing area; the scale length is the
//   radius of the outer ring in pixels (half the smaller side less 8 pixels)
//   unless SetScaleLength gave one.
// - The scale factor is the distance in metres the scale length stands for.
//   Each SetPointDistances chooses it: the smallest of 0.5, 1, 2, 5, 10, 20,
//   50, 100 and 200 m that is not shorter than the distance, with scale
//   factor type 0. A point farther than 200 m is shown by its direction
//   only: scale factor type 8, scale factor 1000 m (a point put 500 m out in
//   its direction then stands at half the scale length).
// - The reverse view turns the graphic by half a turn (the user looks back
//   along the line of sight): the reference direction is down, and the
//   compass, north and the orientation pieces turn with it.
// - The pieces: DrawBullsEye the outer ring, the inner ring at half the
//   scale length and a short cross at the centre; DrawBullsEyeDashes the
//   outer ring dashed (the point is beyond it); DrawScale the scale factor
//   at the top left; DrawDesignPoint a small ring at the centre;
//   DrawOriLine the orientation line (offset to the right of the centre,
//   bearing); DrawOriArc the orientation arc (offset, bearing of its tangent,
//   radius, positive bending right) as a polygon; DrawCompass ticks on the
//   outer ring at north, east, south and west; DrawNorthSymbol an arrow to
//   north at the top right, with "N" when asked; DrawSunSymbol a sun inside
//   the ring in the reference direction (the sun's); DrawOriPointSymbol a
//   triangle there (the orientation point's direction) with the point's id
//   beside it; DrawArrow an arrow from the centre to the outer ring along
//   the arrow angle. All are black.
#include "uikit/GUI_DrawCtrl.h"
#include "utilkit/String.h"

namespace ABL {

class BullsEyeDrawCtrlC : public GUI::DrawCtrlC {
public:
    static constexpr long SFT_NEAR = 0;
    static constexpr long SFT_DIRECTION_ONLY = 8;

    void Draw() override;

    void SetValid(bool valid) { m_valid = valid; }
    [[nodiscard]] bool IsValid() const { return m_valid; }
    void SetReverse(bool reverse) { m_reverse = reverse; }
    [[nodiscard]] bool IsReverse() const { return m_reverse; }
    // Chooses the scale factor and its type (see above).
    void SetPointDistances(double x, double y);
    [[nodiscard]] double GetPointDistX() const { return m_x; }
    [[nodiscard]] double GetPointDistY() const { return m_y; }
    void SetOrientationAngle(double angle) { m_oriAngle = angle; }
    [[nodiscard]] double GetOrientationAngle() const { return m_oriAngle; }
    void SetArrowAngle(double angle) { m_arrowAngle = angle; }
    [[nodiscard]] double GetArrowAngle() const { return m_arrowAngle; }
    void SetOriPointId(const StringC& id) { m_oriPointId = id; }
    [[nodiscard]] const StringC& GetOriPointId() const { return m_oriPointId; }
    void SetOriLine(double offset, double angle);
    void ShowOriLine(bool show) { m_showOriLine = show; }
    [[nodiscard]] bool IsOriLineShown() const { return m_showOriLine; }
    void SetOriArc(double offset, double angle, double radius);
    void ShowOriArc(bool show) { m_showOriArc = show; }
    [[nodiscard]] bool IsOriArcShown() const { return m_showOriArc; }
    // 0 chooses it from the drawing area again.
    void SetScaleLength(int pixels) { m_scaleLength = pixels; }

    // While Draw runs (the centre and length need the drawing area).
    [[nodiscard]] int GetCenterX() const { return GetDrawWidth() / 2; }
    [[nodiscard]] int GetCenterY() const { return GetDrawHeight() / 2; }
    [[nodiscard]] int GetScaleLength() const;
    [[nodiscard]] double GetScaleFactor() const { return m_scaleFactor; }
    [[nodiscard]] long GetScaleFactorType() const { return m_scaleFactorType; }

protected:
    // The scale as SetPointDistances chooses it; a derived control with a
    // scale of its own sets it after the distances.
    void SetScale(double factor, long type);

    void DrawScale();
    void DrawBullsEye();
    void DrawBullsEyeDashes();
    void DrawDesignPoint();
    void DrawOriLine();
    void DrawOriArc();
    void DrawCompass();
    void DrawNorthSymbol(bool withText);
    void DrawSunSymbol();
    void DrawOriPointSymbol();
    void DrawArrow();

private:
    struct PixelT {
        int x;
        int y;
    };
    // A point `metres` out from the centre along `angle`, and then
    // `aside` metres to its right, in pixels of the current scale.
    PixelT AtMetres(double angle, double metres, double aside = 0.0) const;
    // A point `pixels` out from the centre along `angle`.
    PixelT AtPixels(double angle, double pixels) const;
    // The direction in the oriented frame of a bearing.
    double Oriented(double bearing) const { return bearing - m_oriAngle; }
    // The screen direction of a direction of the oriented frame (the
    // reverse view turns it).
    double Shown(double angle) const;

    bool m_valid = false;
    bool m_reverse = false;
    double m_x = 0.0;
    double m_y = 0.0;
    double m_oriAngle = 0.0;
    double m_arrowAngle = 0.0;
    StringC m_oriPointId;
    double m_oriLineOffset = 0.0;
    double m_oriLineAngle = 0.0;
    bool m_showOriLine = false;
    double m_oriArcOffset = 0.0;
    double m_oriArcAngle = 0.0;
    double m_oriArcRadius = 0.0;
    bool m_showOriArc = false;
    int m_scaleLength = 0;
    double m_scaleFactor = 0.5;
    long m_scaleFactorType = SFT_NEAR;
};

} // namespace ABL
