#pragma once
// The filters of feature results (1401 to 1403), combined in a feature
// result filter list (base 1400). The storage turns all three into
// record-layer filters and checks them then (a status mask bit other than
// 0x1 and 0x2 is refused there, 20006); filters are not persistent, their
// setters mark nothing.
#include "ODB/Odb_Ool/ODM_RecordFilter.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include <cstdint>
#include <string>

namespace ODM {

// Results whose role name equals this one, byte for byte; an empty name
// sets no condition.
class FeatureResRolenameFilterC : public RecordFilterT<FeatureResultC> {
public:
    // 20027 over 16 characters, 20003 for null.
    explicit FeatureResRolenameFilterC(const char* roleName);
    FeatureResRolenameFilterC(const FeatureResRolenameFilterC& other) = default;

    const char* getRolename() const { return m_roleName.c_str(); }
    // 20027 over 16 characters, 20003 for null; nothing changed.
    void setRoleName(const char* roleName);

    [[nodiscard]] AnyFilterC* clone() const override;

private:
    std::string m_roleName;
};

// Results whose flag has every bit of the positive mask and none of the
// negative mask; a mask of 0 sets no condition.
class FeatureResStatusFilterC : public RecordFilterT<FeatureResultC> {
public:
    FeatureResStatusFilterC(uint16_t positiveMask, uint16_t negativeMask);
    FeatureResStatusFilterC(const FeatureResStatusFilterC& other) = default;

    uint16_t getPositiveMask() const { return m_positiveMask; }
    void setPositiveMask(uint16_t mask) { m_positiveMask = mask; }
    uint16_t getNegativeMask() const { return m_negativeMask; }
    void setNegativeMask(uint16_t mask) { m_negativeMask = mask; }

    [[nodiscard]] AnyFilterC* clone() const override;

private:
    uint16_t m_positiveMask;
    uint16_t m_negativeMask;
};

// Results of one application (by its unique id); without application the
// filter sets no condition.
class FeatureResParentFilterC : public RecordFilterT<FeatureResultC> {
public:
    explicit FeatureResParentFilterC(const d_RefC<ApplicationC>& application);
    FeatureResParentFilterC(const FeatureResParentFilterC& other) = default;

    d_RefC<ApplicationC> getParent() const { return m_application; }
    void setParent(const d_RefC<ApplicationC>& application) { m_application = application; }

    [[nodiscard]] AnyFilterC* clone() const override;

private:
    d_RefC<ApplicationC> m_application;
};

}  // namespace ODM
