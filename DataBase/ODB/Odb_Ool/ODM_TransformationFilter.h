#pragma once
// The filters of transformations: by status and by kind.
#include "ODB/Odb_Ool/ODM_Filter.h"
#include "ODB/Odb_Ool/ODM_TransformationParam.h"

#include <cstdint>
#include <vector>

namespace ODM {

// Passes a transformation with every positive bit set and no negative bit.
class TrfStatusFilterC : public FilterC<TransformationC> {
public:
    TrfStatusFilterC(uint8_t positiveMask, uint8_t negativeMask);
    TrfStatusFilterC(const TrfStatusFilterC& other) = default;
    TrfStatusFilterC& operator=(const TrfStatusFilterC& other) = default;

    uint8_t getPositiveMask() const { return m_positiveMask; }
    void setPositiveMask(uint8_t mask) { m_positiveMask = mask; }
    uint8_t getNegativeMask() const { return m_negativeMask; }
    void setNegativeMask(uint8_t mask) { m_negativeMask = mask; }

    using FilterC::meets_condition;
    // 20003 for null.
    [[nodiscard]] bool meets_condition(const TransformationC* transformation) const override;
    [[nodiscard]] AnyFilterC* clone() const override;

private:
    uint8_t m_positiveMask;
    uint8_t m_negativeMask;
};

// Passes the transformations of the listed kinds or, in exclusion mode,
// those of every other kind: an empty list passes none, or all.
class TrfKindFilterC : public FilterC<TransformationC> {
public:
    TrfKindFilterC();
    TrfKindFilterC(TransformationKindT kind, bool exclusionMode);
    TrfKindFilterC(const TrfKindFilterC& other) = default;
    TrfKindFilterC& operator=(const TrfKindFilterC& other) = default;

    void appendTransformationKind(TransformationKindT kind) { m_kinds.push_back(kind); }
    void clearTransformationKinds() { m_kinds.clear(); }
    uint32_t getCount() const { return static_cast<uint32_t>(m_kinds.size()); }
    // 20031 for an index outside the list (a negative one included).
    [[nodiscard]] TransformationKindT getTransformationKindAt(int32_t index) const;
    bool getExclusionMode() const { return m_exclusionMode; }
    void setExclusionMode(bool exclusionMode) { m_exclusionMode = exclusionMode; }

    using FilterC::meets_condition;
    // 20003 for null.
    [[nodiscard]] bool meets_condition(const TransformationC* transformation) const override;
    [[nodiscard]] AnyFilterC* clone() const override;

private:
    std::vector<TransformationKindT> m_kinds;
    bool m_exclusionMode = false;
};

}  // namespace ODM
