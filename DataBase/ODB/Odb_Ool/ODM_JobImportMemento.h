#pragma once
// What a job import keeps while it copies records from one job database
// into another: which source object became which copy, so that references
// in records copied later can be pointed at the copies. A source object is
// known by the object id its reference carries (database, class, unique
// id); its first mapping stays.
//
// GetApiBase stays that of API::ImplObjectC (the bound handle or null)
// until the exported memento handle exists.
#include "ODB/Odb_Ool/ODM_ObjectId.h"
#include "ODB/Odb_Ool/ODM_d_Ref_Any.h"

#include "API_Base.h"

#include <map>

namespace ODM {

class JobImportMementoC : public API::ImplObjectC {
public:
    JobImportMementoC() = default;
    ~JobImportMementoC() override = default;

    // Nothing when the source is mapped already.
    void addReferenceMapping(const d_Ref_AnyC& source, const d_Ref_AnyC& destination);
    // `out` is the copy of `source` (loaded when first followed), or null
    // when the source was never mapped.
    void mapReference(const d_Ref_AnyC& source, d_Ref_AnyC& out) const;
    // Forgets every mapping.
    void clear() { m_mapping.clear(); }

private:
    std::map<ObjectIdC, ObjectIdC> m_mapping;
};

}  // namespace ODM
