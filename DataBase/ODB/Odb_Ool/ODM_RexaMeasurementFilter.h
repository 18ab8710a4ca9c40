#pragma once
// The filters of total-station measurements: by measurement status (301:
// every bit of the positive mask set, none of the negative), by result
// technical point (302) and by the application that took them (303). The
// storage turns the first two into its record filter, so their own object
// test is never consulted and answers false; the application filter also
// tests loaded measurements (the measurement set of an application).
#include "ODB/Odb_Ool/ODM_Filter.h"
#include "ODB/Odb_Ool/ODM_RecordFilter.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include <cstdint>

namespace ODM {

using RexaMeasRecordFilterC = RecordFilterT<RexaMeasurementC>;

class RexaMeasStatusFilterC : public RexaMeasRecordFilterC {
public:
    RexaMeasStatusFilterC(uint32_t positiveMask, uint32_t negativeMask);
    RexaMeasStatusFilterC(const RexaMeasStatusFilterC& other) = default;

    uint32_t getPositiveMask() const { return m_positiveMask; }
    void setPositiveMask(uint32_t mask) { m_positiveMask = mask; }
    uint32_t getNegativeMask() const { return m_negativeMask; }
    void setNegativeMask(uint32_t mask) { m_negativeMask = mask; }

    [[nodiscard]] AnyFilterC* clone() const override;

private:
    uint32_t m_positiveMask;
    uint32_t m_negativeMask;
};

class RexaMeasTechPointFilterC : public RexaMeasRecordFilterC {
public:
    explicit RexaMeasTechPointFilterC(const d_RefC<TechnicalPointC>& point);
    RexaMeasTechPointFilterC(const RexaMeasTechPointFilterC& other) = default;

    d_RefC<TechnicalPointC> getTechPointRef() const { return m_point; }
    void setTechPointRef(const d_RefC<TechnicalPointC>& point) { m_point = point; }

    [[nodiscard]] AnyFilterC* clone() const override;

private:
    d_RefC<TechnicalPointC> m_point;
};

class RexaMeasParentFilterC : public FilterC<RexaMeasurementC> {
public:
    // 20005 for a reference to another class than an application.
    explicit RexaMeasParentFilterC(const d_Ref_AnyC& parent);
    RexaMeasParentFilterC(const RexaMeasParentFilterC& other) = default;

    d_RefC<ApplicationC> getParent() const { return m_parent; }
    // 20005, nothing changed, for a reference to another class.
    void setParent(const d_Ref_AnyC& parent) { m_parent = parent; }

    using FilterC::meets_condition;
    // Passes a measurement taken by the parent (ids compared, job
    // included); 20003 for null.
    [[nodiscard]] bool meets_condition(const RexaMeasurementC* measurement) const override;
    [[nodiscard]] AnyFilterC* clone() const override;

private:
    d_RefC<ApplicationC> m_parent;
};

}  // namespace ODM
