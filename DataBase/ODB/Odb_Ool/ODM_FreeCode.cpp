/*
 * Keeps a free code's time stamp and creator application. Setters pass new values to the
 * persistent base's assign helpers instead of writing the members directly, while assignment
 * announces the incoming reference first and then copies.
 */
#include "ODB/Odb_Ool/ODM_FreeCode.h"

namespace ODM {

namespace {

constexpr const char* kFreeCodeSource = "DataBase/ODB/Odb_Ool/ODM_FreeCode";

}  // namespace

// The code instance set is not copied: its default initializer ties it to the new object.
FreeCodeC::FreeCodeC(const FreeCodeC& other)
    : PersistentObjectT(other),
      m_timeStamp(other.m_timeStamp),
      m_creatorApplication(keptForCopy(other.m_creatorApplication))
{
}

FreeCodeC::FreeCodeC(const ObjectIdC& storedId, double timeStamp, const d_RefC<ApplicationC>& creatorApplication)
    : PersistentObjectT(storedId), m_timeStamp(timeStamp), m_creatorApplication(creatorApplication)
{
}

FreeCodeC& FreeCodeC::operator=(const FreeCodeC& other)
{
    if (&other != this) {
        // Comes before any member is overwritten, so a refusal leaves time stamp and reference as
        // they were.
        beginAssignment({&other.m_creatorApplication}, kFreeCodeSource, __LINE__);
        PersistentObjectT::operator=(other);
        m_timeStamp = other.m_timeStamp;
        m_creatorApplication = other.m_creatorApplication;
    }
    return *this;
}

FreeCodeC::~FreeCodeC()
{
    record_before_image();
}

void FreeCodeC::setTimeStamp(double timeStamp)
{
    assignValue(m_timeStamp, timeStamp);
}

void FreeCodeC::setCreatorApplication(const d_RefC<ApplicationC>& application)
{
    assignReference(m_creatorApplication, application, "", kFreeCodeSource, __LINE__);
}

void FreeCodeC::release_owned_parts()
{
    m_creatorApplication.clear();
    m_codeInstanceSet.releaseHandle();
}

bool FreeCodeC::sync_references()
{
    return d_Ref_AnyC::sync_object_ids({&m_creatorApplication});
}

}  // namespace ODM
