/*
 * Takes two line points and a third point as raw numbers and works out all derived values in one
 * pass whenever they are set, so the getters only wrap stored results; a default object is already
 * computed from its built-in points.
 */
#include "WYM_LineOffsetData.h"

#include <cmath>
#include <numbers>

namespace WYM {

LineOffsetDataC::LineOffsetDataC() { Compute(); }

LineOffsetDataC& LineOffsetDataC::Set(const DoubleC& aOffset, const DoubleC& aHeight, const DoubleC& bOffset,
                                      const DoubleC& bHeight, const DoubleC& pOffset, const DoubleC& pHeight)
{
    m_aO = aOffset.GetDbl();
    m_aH = aHeight.GetDbl();
    m_bO = bOffset.GetDbl();
    m_bH = bHeight.GetDbl();
    m_pO = pOffset.GetDbl();
    m_pH = pHeight.GetDbl();
    Compute();
    return *this;
}

void LineOffsetDataC::Compute()
{
    double dO = m_bO - m_aO;
    const double dH = m_bH - m_aH;
    if (std::fabs(dO) < 1e-10) {
        dO = dH > 0 ? 1e-10 : -1e-10;
    }
    double m = dH / dO;
    if (std::fabs(m) < 1e-10) {
        m = 1e-10;
    }
    m_gradient = m;
    const double r = 1 / m;
    m_ratioAngle = std::atan(r) + (r < 0 ? std::numbers::pi : 0.0);
    m_lineHeight = m * (m_pO - m_aO) + m_aH;
    m_vertDiff = m_lineHeight - m_pH;
    // The sideways move has the opposite sign on a rising line: A (0, 0), B (2, 1) and P (1, 0)
    // give gradient 0.5, line height 0.5, vertical difference 0.5 and horizontal difference -1.
    m_horzDiff = -m_vertDiff / m;
    double phi = 0, s = 0;
    (void)WYM_RectToPolar(m_pO, m_pH, m_aO, m_aH, &phi, &s);
    m_squareOffset = s * std::sin(phi - std::atan(m));
    const double u = m_pO - m_aO;
    m_slopeDist = std::sqrt(u * u + (u / r) * (u / r));
    if (m_pO > m_aO) {
        m_slopeDist = -m_slopeDist;
    }
    m_percent = (1 / r) * 100;
    m_degrees = std::atan(1 / r) * 57.29577951308232;
    m_gons = std::atan(1 / r) * 63.66197723675813;
}

} // namespace WYM
