#pragma once
// The filters of control point pairs: by status word and by transformation.
#include "ODB/Odb_Ool/ODM_Filter.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include <cstdint>

namespace ODM {

// Passes a pair with none of the negative bits set and, when there are
// positive bits, at least one of them; masks 0 and 0 pass every pair.
class CtrlPntPairStatusFilterC : public FilterC<ControlPointPairC> {
public:
    CtrlPntPairStatusFilterC(uint32_t positiveMask, uint32_t negativeMask);
    CtrlPntPairStatusFilterC(const CtrlPntPairStatusFilterC& other) = default;
    CtrlPntPairStatusFilterC& operator=(const CtrlPntPairStatusFilterC& other) = default;

    uint32_t getPositiveMask() const { return m_ulPositiveMask; }
    void setPositiveMask(uint32_t mask) { m_ulPositiveMask = mask; }
    uint32_t getNegativeMask() const { return m_ulNegativeMask; }
    void setNegativeMask(uint32_t mask) { m_ulNegativeMask = mask; }

    using FilterC::meets_condition;
    // 20003 for null.
    [[nodiscard]] bool meets_condition(const ControlPointPairC* pair) const override;
    [[nodiscard]] AnyFilterC* clone() const override;

private:
    uint32_t m_ulPositiveMask;
    uint32_t m_ulNegativeMask;
};

// Passes the pairs of one transformation (object ids compared, job
// included; two null references are equal).
class CtrlPntPairParentFilterC : public FilterC<ControlPointPairC> {
public:
    explicit CtrlPntPairParentFilterC(const d_RefC<TransformationC>& parent);
    CtrlPntPairParentFilterC(const CtrlPntPairParentFilterC& other) = default;
    CtrlPntPairParentFilterC& operator=(const CtrlPntPairParentFilterC& other) = default;

    d_RefC<TransformationC> getParent() const { return m_oParent; }
    void setParent(const d_RefC<TransformationC>& parent) { m_oParent = parent; }

    using FilterC::meets_condition;
    // 20003 for null.
    [[nodiscard]] bool meets_condition(const ControlPointPairC* pair) const override;
    [[nodiscard]] AnyFilterC* clone() const override;

private:
    d_RefC<TransformationC> m_oParent;
};

}  // namespace ODM
