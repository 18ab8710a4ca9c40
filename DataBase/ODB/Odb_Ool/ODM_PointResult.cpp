/*
 * Keeps a point result's values, its two references and its optional block together through
 * loading, copying, assignment and release. The setters hand the member and its new value to
 * inherited assign helpers, and role names pass one length check first. The references are members
 * of this class while the block lives in the second base, so releasing, cleaning and synchronizing
 * each have to cover both.
 */
#include "ODB/Odb_Ool/ODM_PointResult.h"

namespace ODM {

namespace {

constexpr const char* kPointResultSource = "DataBase/ODB/Odb_Ool/ODM_PointResult";

}  // namespace

// Counts bytes up to the terminating zero: a name of 16 bytes passes, one of 17 raises 20027.
std::string PointResultC::roleNameOf(const char* roleName, const char* file, unsigned long line)
{
    std::string name = roleName == nullptr ? std::string() : std::string(roleName);
    checkStringLength(name.size(), MAX_ROLE_ID_SIZE, "", file, line);
    return name;
}

PointResultC::PointResultC(const PointResultC& other)
    : PersistentObjectT(other),
      OwnedGenericResultsT(other),
      m_strRoleName(other.m_strRoleName),
      m_sequenceNumber(other.m_sequenceNumber),
      m_technicalPoint(keptForCopy(other.m_technicalPoint)),
      m_application(keptForCopy(other.m_application)),
      m_pointResultFlag(other.m_pointResultFlag),
      m_timeStamp(other.m_timeStamp)
{
}

PointResultC::PointResultC(const ObjectIdC& storedId, const char* roleName, uint32_t sequenceNumber,
                           GenericResultC* block, uint32_t pointResultFlag,
                           const d_RefC<TechnicalPointC>& technicalPoint, const d_RefC<ApplicationC>& application,
                           double timeStamp)
    : PersistentObjectT(storedId),
      m_sequenceNumber(sequenceNumber),
      m_technicalPoint(technicalPoint),
      m_application(application),
      m_pointResultFlag(pointResultFlag),
      m_timeStamp(timeStamp)
{
    // Owned before the role name is checked: if roleNameOf throws, this object's destructor does
    // not run, and the local pointer is what deletes the block.
    std::unique_ptr<GenericResultC> owned(block);
    m_strRoleName = roleNameOf(roleName, kPointResultSource, __LINE__);
    replaceBlock(std::move(owned));
}

PointResultC& PointResultC::operator=(const PointResultC& other)
{
    if (&other != this) {
        // The steps that raise 20020 and 20015 come before the first member is written, so a
        // refused assignment leaves the target as it was and frees the copied block.
        std::unique_ptr<GenericResultC> block = copyOfBlock(other);
        beginAssignment({&other.m_technicalPoint, &other.m_application}, kPointResultSource, __LINE__);
        PersistentObjectT::operator=(other);
        m_strRoleName = other.m_strRoleName;
        m_sequenceNumber = other.m_sequenceNumber;
        m_technicalPoint = other.m_technicalPoint;
        m_application = other.m_application;
        replaceBlock(std::move(block));
        m_pointResultFlag = other.m_pointResultFlag;
        m_timeStamp = other.m_timeStamp;
    }
    return *this;
}

PointResultC::~PointResultC()
{
    // Called here, while the members still exist and virtual calls still reach this class; in a
    // base destructor both would be gone.
    record_before_image();
}

void PointResultC::setRoleName(const char* roleName)
{
    // Checked before the member is touched, so a name that is too long leaves the old one in
    // place.
    std::string name = roleNameOf(roleName, kPointResultSource, __LINE__);
    assignValue(m_strRoleName, name);
}

void PointResultC::setSequenceNumber(uint32_t sequenceNumber)
{
    assignValue(m_sequenceNumber, sequenceNumber);
}

void PointResultC::setTechnicalPoint(const d_RefC<TechnicalPointC>& point)
{
    assignReference(m_technicalPoint, point, "", kPointResultSource, __LINE__);
}

void PointResultC::setApplication(const d_RefC<ApplicationC>& application)
{
    assignReference(m_application, application, "", kPointResultSource, __LINE__);
}

void PointResultC::modifyPointResultFlag(uint16_t set, uint16_t clear)
{
    // The member has 32 bits but the masks have 16 and widen with zeros, so they name low bits
    // only; getPointResultFlag likewise cuts a stored 0x00010005 to 5.
    modifyStatusWord<uint32_t>(m_pointResultFlag, set, clear);
}

void PointResultC::setTimeStamp(double timeStamp)
{
    assignValue(m_timeStamp, timeStamp);
}

void PointResultC::release_owned_parts()
{
    m_technicalPoint.clear();
    m_application.clear();
    releaseBlocks();
}

void PointResultC::mark_clean()
{
    clearBlocksModified();
    PersistentObjectT::mark_clean();
}

bool PointResultC::sync_references()
{
    bool numbered = d_Ref_AnyC::sync_object_ids({&m_technicalPoint, &m_application});
    // A separate call, not joined to the first with &&, so the block's references are synchronized
    // even when the result's own gave false; true needs both.
    if (!syncBlockReferences()) {
        numbered = false;
    }
    return numbered;
}

}  // namespace ODM
