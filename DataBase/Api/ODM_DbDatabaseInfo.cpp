/*
 * Gives access to the description of a database by forwarding to the DatabaseInfoC behind the
 * handle. The getters and setters here fetch that object anew through GetImpl(), so a handle
 * without one raises 20003 instead of returning a default. The serial line flag is the one value
 * kept in the handle itself, which is why copying and assigning treat it apart from the base.
 */
#include "Api/ODM_DbDatabaseInfo.h"

#include "Api/ODM_DbHandleError.h"

#include "API_HandleT.h"

namespace ODM {

DbDatabaseInfoC::DbDatabaseInfoC(const DbDatabaseInfoC& other) : HandleT(other), m_rs232(other.m_rs232)
{
}

DbDatabaseInfoC& DbDatabaseInfoC::operator=(const DbDatabaseInfoC& other)
{
    // The base assigns its own part only; without the line after it the target would keep its old
    // serial line flag.
    HandleT::operator=(other);
    m_rs232 = other.m_rs232;
    return *this;
}

DatabaseInfoC* DbDatabaseInfoC::GetImpl() const
{
    return checkedImpl<DatabaseInfoC>(API::BaseC::GetImpl(), "DataBase/Api/ODM_DbDatabaseInfo", __LINE__);
}

const char* DbDatabaseInfoC::GetDatabaseName() const
{
    return GetImpl()->getDatabaseName();
}

void DbDatabaseInfoC::SetDatabaseName(const char* name)
{
    GetImpl()->setDatabaseName(name);
}

const char16_t* DbDatabaseInfoC::GetJobName() const
{
    return GetImpl()->getJobName();
}

void DbDatabaseInfoC::SetJobName(const char16_t* name)
{
    GetImpl()->setJobName(name);
}

const char16_t* DbDatabaseInfoC::GetCreator() const
{
    return GetImpl()->getCreator();
}

void DbDatabaseInfoC::SetCreator(const char16_t* creator)
{
    GetImpl()->setCreator(creator);
}

const char16_t* DbDatabaseInfoC::GetDescription() const
{
    return GetImpl()->getDescription();
}

void DbDatabaseInfoC::SetDescription(const char16_t* description)
{
    GetImpl()->setDescription(description);
}

double DbDatabaseInfoC::GetCreationTime() const
{
    return GetImpl()->getCreationTime();
}

void DbDatabaseInfoC::SetCreationTime(double time)
{
    GetImpl()->setCreationTime(time);
}

JobC::KindT DbDatabaseInfoC::GetKind() const
{
    // The cast only changes the type; it does not check that the stored value names an enumerator.
    return static_cast<JobC::KindT>(GetImpl()->getKind());
}

void DbDatabaseInfoC::SetKind(JobC::KindT kind)
{
    GetImpl()->setKind(kind);
}

JobC::SubKindT DbDatabaseInfoC::GetSubKind() const
{
    return static_cast<JobC::SubKindT>(GetImpl()->getSubKind());
}

void DbDatabaseInfoC::SetSubKind(JobC::SubKindT subKind)
{
    GetImpl()->setSubKind(subKind);
}

AccessStatusEnumT DbDatabaseInfoC::GetMaxAccessStatus() const
{
    return GetImpl()->getMaxAccessStatus();
}

void DbDatabaseInfoC::SetMaxAccessStatus(AccessStatusEnumT status)
{
    GetImpl()->setMaxAccessStatus(status);
}

bool DbDatabaseInfoC::GetVersionFailureFlag() const
{
    return GetImpl()->getVersionFailureFlag();
}

void DbDatabaseInfoC::SetVersionFailureFlag(bool failed)
{
    GetImpl()->setVersionFailureFlag(failed);
}

bool DbDatabaseInfoC::GetSemanticFailureFlag() const
{
    return GetImpl()->getSemanticFailureFlag();
}

void DbDatabaseInfoC::SetSemanticFailureFlag(bool failed)
{
    GetImpl()->setSemanticFailureFlag(failed);
}

void DbDatabaseInfoC::Clear()
{
    // Fetched once, so a missing description object raises before any field is changed. The
    // handle's serial line flag also survives, as nothing below resets it.
    DatabaseInfoC& info = *GetImpl();
    info.setDatabaseName("");
    info.setJobName(u"");
    info.setDescription(u"");
    info.setCreator(u"");
    info.setCreationTime(0.0);
    info.setVersionFailureFlag(false);
    info.setSemanticFailureFlag(false);
}

}  // namespace ODM

// Generates the members of HandleT for this pair of classes here. It has to stand outside
// namespace ODM, because an explicit instantiation must be in a namespace that encloses the
// template.
template class API::HandleT<ODM::DbDatabaseInfoC, ODM::DatabaseInfoC>;
