#pragma once
// What an application keeps about one feature: which application, which
// feature, in which role (at most 16 characters), with a sequence number,
// a time stamp, a flag word of 16 bits and an optional generic result block
// (capacity 15000) of the application's own values.
#include "ODB/Odb_Ool/ODM_OwnedGenericResult.h"
#include "ODB/Odb_Ool/ODM_PersistentObject.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include <cstdint>
#include <string>

namespace ODM {

class FeatureResultC : public PersistentObjectT<FeatureResultC>, public OwnedGenericResultsT<FeatureResultC> {
public:
    static constexpr unsigned MAX_ROLE_ID_SIZE = 16;
    static constexpr uint32_t c_blockCapacity = 15000;
    // The storage sorts results by unique id (0), by application and role
    // name (1), by application and time stamp (2) or by feature (3).
    static constexpr int32_t c_sortKeyCount = 4;
    static constexpr int32_t c_applicationRoleSortKey = 1;

    FeatureResultC() = default;
    FeatureResultC(const FeatureResultC& other);
    // As the mapper loads it; the result takes `block` (or none) over. A
    // role name over MAX_ROLE_ID_SIZE characters: 20027, no object.
    FeatureResultC(const ObjectIdC& storedId, const char* roleName, uint32_t sequenceNumber, GenericResultC* block,
                   uint16_t featureResultFlag, const d_RefC<FeatureC>& feature,
                   const d_RefC<ApplicationC>& application, double timeStamp);
    // Marks a stored target modified; 20015 for a reference into another
    // job, 20020 for a block whose values do not fit 15000 bytes.
    FeatureResultC& operator=(const FeatureResultC& other);
    ~FeatureResultC() override;

    d_RefC<ApplicationC> getApplication() const { return m_application; }
    void setApplication(const d_RefC<ApplicationC>& application);
    d_RefC<FeatureC> getFeature() const { return m_feature; }
    void setFeature(const d_RefC<FeatureC>& feature);
    const char* getRoleName() const { return m_roleName.c_str(); }
    // Null stores the empty name.
    void setRoleName(const char* roleName);
    uint32_t getSequenceNumber() const { return m_sequenceNumber; }
    void setSequenceNumber(uint32_t number);
    uint16_t getFeatureResultFlag() const { return static_cast<uint16_t>(m_featureResultFlag); }
    void modifyFeatureResultFlag(uint16_t set, uint16_t clear);
    double getTimeStamp() const { return m_timeStamp; }
    void setTimeStamp(double timeStamp);

    [[nodiscard]] GenericResultC* getGenericFeatureResData(const char* name) { return getBlock(name); }
    // 20020, nothing changed, for a capacity over 15000.
    void setGenericFeatureResData(GenericResultC* block) { setBlock(block); }
    GenericResultC* peekGenericFeatureResData() const { return peekBlock(); }

    void release_owned_parts() override;
    void mark_clean() override;
    bool sync_references() override;

private:
    d_RefC<ApplicationC> m_application;
    d_RefC<FeatureC> m_feature;
    std::string m_roleName;
    uint32_t m_sequenceNumber = 0;
    uint32_t m_featureResultFlag = 0;
    double m_timeStamp = 0.0;
};

}  // namespace ODM
