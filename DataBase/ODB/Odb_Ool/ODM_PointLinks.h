#pragma once
// The links to abstract points that change when the storage gives an
// abstract point another number: a technical point's abstract point, and
// the owner of a code instance that belongs to an abstract point. The
// technical point and code instance classes implement these; the storage's
// unit of work and the transaction re-point what they hold through them.
#include "ODB/Odb_Ool/ODM_d_Ref_Any.h"

#include <cstdint>

namespace ODM {

class TechnicalPointLinksI {
public:
    [[nodiscard]] virtual d_Ref_AnyC getAbstractPoint() const = 0;
    virtual void setAbstractPoint(const d_Ref_AnyC& point) = 0;
    // The abstract point the stored point had before it moved.
    [[nodiscard]] virtual d_Ref_AnyC getPreviousAbstractPoint() const = 0;
    [[nodiscard]] virtual bool isAbstractPointChanged() const = 0;

protected:
    ~TechnicalPointLinksI() = default;
};

class CodeInstanceOwnerI {
public:
    // The owner type of a code instance attached to an abstract point.
    static constexpr std::int32_t c_abstractPointOwner = 1;

    [[nodiscard]] virtual d_Ref_AnyC getOwner() const = 0;
    [[nodiscard]] virtual std::int32_t getOwnerType() const = 0;
    virtual void setOwner(const d_Ref_AnyC& owner, std::int32_t ownerType) = 0;

protected:
    ~CodeInstanceOwnerI() = default;
};

// Points a technical point whose abstract point is `previous`, or a code
// instance owned by the abstract point `previous`, at `replacement`; any
// other object stays as it is.
void repointAbstractPointLink(d_ObjectC* object, const ObjectIdC& previous, const d_Ref_AnyC& replacement);

}  // namespace ODM
