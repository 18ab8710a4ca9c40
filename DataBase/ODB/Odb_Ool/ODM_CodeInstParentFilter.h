#pragma once
// Selects the code instances of one owner: those whose owner type is the
// filter's and whose owner has the filter parent's unique id. Class and job
// of the owner are not compared - the owner type stands for the class - so
// a point and a feature with one unique id keep their codes apart. The
// storage looks candidates up by owner and also tests each with this.
#include "ODB/Odb_Ool/ODM_Filter.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include <cstdint>

namespace ODM {

class CodeInstParentFilterC : public FilterC<CodeInstanceC> {
public:
    // An owner type outside 0 to 3 is 20006.
    CodeInstParentFilterC(const d_Ref_AnyC& parent, int32_t parentType);
    CodeInstParentFilterC(const CodeInstParentFilterC& other) = default;
    CodeInstParentFilterC& operator=(const CodeInstParentFilterC& other) = default;

    void setParent(const d_RefC<AbstractPointC>& point);
    void setParent(const d_RefC<FreeCodeC>& freeCode);
    void setParent(const d_RefC<FeatureC>& feature);
    // An owner type outside 0 to 3 is 20006, nothing changed.
    void setParent(const d_Ref_AnyC& parent, int32_t parentType);
    d_Ref_AnyC getParentReference() const { return m_parent; }
    int32_t getParentType() const { return m_parentType; }

    using FilterC::meets_condition;
    // 20003 for null.
    [[nodiscard]] bool meets_condition(const CodeInstanceC* instance) const override;
    [[nodiscard]] AnyFilterC* clone() const override;
    // Its exported handle, DbCodeInstParentFilterC, made on first request.
    API::BaseC* GetApiBase() const override;

private:
    d_Ref_AnyC m_parent;
    int32_t m_parentType = 0;
};

}  // namespace ODM
