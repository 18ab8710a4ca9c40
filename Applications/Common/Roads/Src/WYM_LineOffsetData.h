#pragma once
// A point P and a straight design line through A and B in the cross
// section (offset across, height up): how far P lies below the line, how
// far it must move sideways to reach it at its own height, its square
// offset, the slope distance from A, and the line's gradient as a grade
// angle, degrees, gons and percent. Inputs are taken as raw values.
//
// A vertical line (|dO| < 1e-10) is treated as nearly vertical, leaning to
// the side of its rise; a level line as rising very slightly to the right.
// The two Set forms of the original are one here.
#include "WYM_RoadValues.h"

namespace WYM {

class LineOffsetDataC {
public:
    LineOffsetDataC();

    LineOffsetDataC& Set(const DoubleC& aOffset, const DoubleC& aHeight, const DoubleC& bOffset, const DoubleC& bHeight,
                         const DoubleC& pOffset, const DoubleC& pHeight);

    DoubleC GetRatioAngle() const { return DoubleC(m_ratioAngle, true); }
    DoubleC GetGradient() const { return DoubleC(m_gradient, true); }
    DoubleC GetLineHeight() const { return DoubleC(m_lineHeight, true); }
    DoubleC GetVertDiff() const { return DoubleC(m_vertDiff, true); }
    DoubleC GetHorzDiff() const { return DoubleC(m_horzDiff, true); }
    DoubleC GetSquareOffset() const { return DoubleC(m_squareOffset, true); }
    DoubleC GetSlopeDist() const { return DoubleC(m_slopeDist, true); }
    DoubleC GetAngleDeg() const { return DoubleC(m_degrees, true); }
    DoubleC GetAngleGon() const { return DoubleC(m_gons, true); }
    DoubleC GetPercent() const { return DoubleC(m_percent, true); }

private:
    void Compute();

    double m_pO = 0, m_pH = 0, m_aO = -1e10, m_aH = 1e10, m_bO = 1e10, m_bH = 1e10;
    double m_gradient = 0, m_ratioAngle = 0, m_lineHeight = 0, m_vertDiff = 0, m_horzDiff = 0;
    double m_squareOffset = 0, m_slopeDist = 0, m_degrees = 0, m_gons = 0, m_percent = 0;
};

} // namespace WYM
