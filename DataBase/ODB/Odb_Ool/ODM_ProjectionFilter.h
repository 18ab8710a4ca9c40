#pragma once
// The filter of projections by status.
#include "ODB/Odb_Ool/ODM_Filter.h"

#include <cstdint>

namespace ODM {

// The status test of the projection and transformation filters: every
// positive bit set and no negative bit; masks 0 and 0 pass every status.
[[nodiscard]] constexpr bool statusMeetsMasks(uint8_t status, uint8_t positive, uint8_t negative)
{
    return (status & positive) == positive && (status & negative) == 0;
}

class PrjStatusFilterC : public FilterC<ProjectionC> {
public:
    PrjStatusFilterC(uint8_t positiveMask, uint8_t negativeMask);
    PrjStatusFilterC(const PrjStatusFilterC& other) = default;

    uint8_t getPositiveMask() const { return m_positiveMask; }
    void setPositiveMask(uint8_t mask) { m_positiveMask = mask; }
    uint8_t getNegativeMask() const { return m_negativeMask; }
    void setNegativeMask(uint8_t mask) { m_negativeMask = mask; }

    using FilterC::meets_condition;
    // 20003 for null.
    [[nodiscard]] bool meets_condition(const ProjectionC* projection) const override;
    [[nodiscard]] AnyFilterC* clone() const override;

private:
    uint8_t m_positiveMask;
    uint8_t m_negativeMask;
};

}  // namespace ODM
