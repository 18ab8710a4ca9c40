#pragma once
// The filters of point results: by role name (201), by flag masks (202)
// and by the application that produced them (203). The storage turns all
// three into record-layer filters, so their own object test is never
// consulted and answers false.
#include "ODB/Odb_Ool/ODM_RecordFilter.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include <cstdint>
#include <string>

namespace ODM {

// What all three share: an object test the storage never asks (false).
using PointResRecordFilterC = RecordFilterT<PointResultC>;

class PointResRolenameFilterC : public PointResRecordFilterC {
public:
    // A name over 16 bytes: 20027, nothing stored; null is empty.
    explicit PointResRolenameFilterC(const char* roleName);
    PointResRolenameFilterC(const PointResRolenameFilterC& other) = default;

    const char* getRolename() const { return m_roleName.c_str(); }
    void setRolename(const char* roleName);

    [[nodiscard]] AnyFilterC* clone() const override;

private:
    std::string m_roleName;
};

class PointResStatusFilterC : public PointResRecordFilterC {
public:
    // Flags of `positiveMask` must be set, those of `negativeMask` clear.
    PointResStatusFilterC(uint16_t positiveMask, uint16_t negativeMask);
    PointResStatusFilterC(const PointResStatusFilterC& other) = default;

    uint16_t getPositiveMask() const { return static_cast<uint16_t>(m_positiveMask); }
    void setPositiveMask(uint16_t mask) { m_positiveMask = mask; }
    uint16_t getNegativeMask() const { return static_cast<uint16_t>(m_negativeMask); }
    void setNegativeMask(uint16_t mask) { m_negativeMask = mask; }

    [[nodiscard]] AnyFilterC* clone() const override;

private:
    uint32_t m_positiveMask;
    uint32_t m_negativeMask;
};

class PointResParentFilterC : public PointResRecordFilterC {
public:
    explicit PointResParentFilterC(const d_RefC<ApplicationC>& application);
    PointResParentFilterC(const PointResParentFilterC& other) = default;

    d_RefC<ApplicationC> getParent() const { return m_parent; }
    void setParent(const d_RefC<ApplicationC>& application) { m_parent = application; }

    [[nodiscard]] AnyFilterC* clone() const override;

private:
    d_RefC<ApplicationC> m_parent;
};

}  // namespace ODM
