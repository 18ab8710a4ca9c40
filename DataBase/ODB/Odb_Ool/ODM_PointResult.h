#pragma once
// The result one application run produced for one technical point (a
// stake-out, a computed point, ...): the point, the application, the
// point's role in the result (at most 16 bytes), a sequence number giving
// its order within the application's results, 16-bit flags, a time stamp
// and an optional generic result block of at most 15000 bytes with the
// application's named values.
#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_OwnedGenericResult.h"
#include "ODB/Odb_Ool/ODM_PersistentObject.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include <cstdint>
#include <string>

namespace ODM {

class PointResultC : public PersistentObjectT<PointResultC>, public OwnedGenericResultsT<PointResultC> {
public:
    static constexpr std::size_t MAX_ROLE_ID_SIZE = 16;
    static constexpr uint32_t c_blockCapacity = GenericResultC::kDefaultCapacity;
    // The storage sorts results by unique id (0), by technical point (1), by
    // application, role name and sequence number (2) or by application and
    // time stamp (3).
    static constexpr int32_t c_sortKeyCount = 4;
    static constexpr int32_t c_applicationRoleSortKey = 2;

    PointResultC() = default;
    // Every value and both references (cleared when they point into another
    // job than the copy's); the block is copied.
    PointResultC(const PointResultC& other);
    // As the mapper loads it; the result takes `block` (or none) over. A
    // role name over MAX_ROLE_ID_SIZE bytes: 20027, no object.
    PointResultC(const ObjectIdC& storedId, const char* roleName, uint32_t sequenceNumber, GenericResultC* block,
                 uint32_t pointResultFlag, const d_RefC<TechnicalPointC>& technicalPoint,
                 const d_RefC<ApplicationC>& application, double timeStamp);
    // Marks a stored target modified; 20015 for a reference into another
    // job than the target's, 20020 for a block that does not fit; nothing
    // changed then. Id and state stay the target's.
    PointResultC& operator=(const PointResultC& other);
    ~PointResultC() override;

    // The role name a text gives (null: empty); 20027 over MAX_ROLE_ID_SIZE
    // bytes, raised from `file` and `line`.
    [[nodiscard]] static std::string roleNameOf(const char* roleName, const char* file, unsigned long line);

    const char* getRoleName() const { return m_strRoleName.c_str(); }
    // Null is the empty name.
    void setRoleName(const char* roleName);
    uint32_t getSequenceNumber() const { return m_sequenceNumber; }
    void setSequenceNumber(uint32_t sequenceNumber);
    d_RefC<TechnicalPointC> getTechnicalPoint() const { return m_technicalPoint; }
    void setTechnicalPoint(const d_RefC<TechnicalPointC>& point);
    d_RefC<ApplicationC> getApplication() const { return m_application; }
    void setApplication(const d_RefC<ApplicationC>& application);
    uint16_t getPointResultFlag() const { return static_cast<uint16_t>(m_pointResultFlag); }
    void modifyPointResultFlag(uint16_t set, uint16_t clear);
    double getTimeStamp() const { return m_timeStamp; }
    void setTimeStamp(double timeStamp);

    [[nodiscard]] GenericResultC* getGenericPointResData(const char* name) { return getBlock(name); }
    // 20020, nothing changed, for a capacity over 15000.
    void setGenericPointResData(GenericResultC* block) { setBlock(block); }
    GenericResultC* peekGenericPointResData() const { return peekBlock(); }

    void release_owned_parts() override;
    void mark_clean() override;
    bool sync_references() override;

private:
    std::string m_strRoleName;
    uint32_t m_sequenceNumber = 0;
    d_RefC<TechnicalPointC> m_technicalPoint;
    d_RefC<ApplicationC> m_application;
    uint32_t m_pointResultFlag = 0;
    double m_timeStamp = 0.0;
};

}  // namespace ODM
