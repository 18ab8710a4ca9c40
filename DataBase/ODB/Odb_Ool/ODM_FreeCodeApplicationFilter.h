#pragma once
// Selects the free codes one application created (by the application's
// unique id; class and job are not compared). Its object test is the whole
// filter: it has no record-layer form for a storage to translate.
#include "ODB/Odb_Ool/ODM_Filter.h"
#include "ODB/Odb_Ool/ODM_d_Ref_Any.h"

namespace ODM {

class FreeCodeApplicationFilterC : public FilterC<FreeCodeC> {
public:
    explicit FreeCodeApplicationFilterC(const d_Ref_AnyC& application);
    FreeCodeApplicationFilterC(const FreeCodeApplicationFilterC& other) = default;
    FreeCodeApplicationFilterC& operator=(const FreeCodeApplicationFilterC& other) = default;

    d_Ref_AnyC getApplication() const { return m_application; }

    using FilterC::meets_condition;
    // 20003 for null.
    [[nodiscard]] bool meets_condition(const FreeCodeC* freeCode) const override;
    [[nodiscard]] AnyFilterC* clone() const override;
    // Its exported handle, DbFreeCodeApplicationFilterC, made on first request.
    API::BaseC* GetApiBase() const override;

private:
    d_Ref_AnyC m_application;
};

}  // namespace ODM
