#pragma once
// A code entry that belongs to no point or feature: an application records
// it at a moment; its codes are the code instances it owns (owner type 2).
#include "ODB/Odb_Ool/ODM_CodeInstanceSet.h"
#include "ODB/Odb_Ool/ODM_PersistentObject.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

namespace ODM {

class FreeCodeC : public PersistentObjectT<FreeCodeC> {
public:
    // The storage sorts free codes by unique id (0), time stamp (1) or
    // creator application and time stamp (2).
    static constexpr int32_t c_sortKeyCount = 3;

    FreeCodeC() = default;
    FreeCodeC(const FreeCodeC& other);
    // As the mapper loads it.
    FreeCodeC(const ObjectIdC& storedId, double timeStamp, const d_RefC<ApplicationC>& creatorApplication);
    // Marks a stored target modified; 20015 for an application of another job.
    FreeCodeC& operator=(const FreeCodeC& other);
    ~FreeCodeC() override;

    double getTimeStamp() const { return m_timeStamp; }
    void setTimeStamp(double timeStamp);
    d_RefC<ApplicationC> getCreatorApplication() const { return m_creatorApplication; }
    void setCreatorApplication(const d_RefC<ApplicationC>& application);
    CodeInstanceSetC* getCodeInstanceSet() { return &m_codeInstanceSet; }

    void release_owned_parts() override;
    bool sync_references() override;

private:
    double m_timeStamp = 0.0;
    d_RefC<ApplicationC> m_creatorApplication;
    CodeInstanceSetC m_codeInstanceSet{this, CodeInstanceC::COT_FreeCode};
};

}  // namespace ODM
