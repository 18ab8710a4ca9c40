/*
 * Gives the public handle of one averaging entry access to the fields of its
 * AveragePointListEntryC. Getters and setters work directly on that object, and a setter changes
 * its one field without recomputing others: after a new position, the differences and states
 * remain those of the last calculation. Positions are handed over as copies, in both directions.
 * The function at the end leads the other way, from an entry object to its handle.
 */
#include "Api/ODM_DbAveragePointListEntry.h"

#include "Api/ODM_DbHandleError.h"
#include "Api/ODM_DbRefValue.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Api/ODM_DbWord32.h"

namespace ODM {

namespace {

constexpr const char* kDbAveragePointListEntrySource = "DataBase/Api/ODM_DbAveragePointListEntry";

}  // namespace

DbAveragePointListEntryC::DbAveragePointListEntryC() : API::BaseC(new AveragePointListEntryC()) {}

// A null point is passed on as a null pointer, and the entry's own constructor turns it into the
// default entry.
DbAveragePointListEntryC::DbAveragePointListEntryC(const DbTechnicalPointC* point)
    : API::BaseC(new AveragePointListEntryC(point != nullptr ? point->GetImpl() : nullptr))
{
}

DbAveragePointListEntryC::DbAveragePointListEntryC(API::ImplObjectC* impl) : API::BaseC(impl) {}

// Copies the entry object as well, so the new handle does not share fields with `other` and is not
// part of the list that may own `other`. Copying a handle without an object raises 20003.
DbAveragePointListEntryC::DbAveragePointListEntryC(const DbAveragePointListEntryC& other)
    : API::BaseC(new AveragePointListEntryC(*other.GetImpl()))
{
}

AveragePointListEntryC* DbAveragePointListEntryC::GetImpl() const
{
    return checkedImpl<AveragePointListEntryC>(API::BaseC::GetImpl(), kDbAveragePointListEntrySource, __LINE__);
}

bool DbAveragePointListEntryC::DiffersTempStatusFromOrigStatus() const
{
    return GetImpl()->differsTempStatusFromOrigStatus();
}

DbTechnicalPointRefC DbAveragePointListEntryC::GetTechPoint() const
{
    return refHandleOf<DbTechnicalPointRefC>(GetImpl()->m_oTechPoint);
}

// Replaces the reference only. The statuses, positions and time stamp taken from an earlier point
// stay and must be set separately.
void DbAveragePointListEntryC::SetTechPoint(DbTechnicalPointRefC& point)
{
    GetImpl()->m_oTechPoint = point.GetReference();
}

// The cast keeps the low 16 bits of the stored field; a status written through the setter fits and
// comes back unchanged.
unsigned short DbAveragePointListEntryC::GetOrigAveragingStatus() const
{
    return static_cast<unsigned short>(GetImpl()->m_ulOrigAveragingStatus);
}

void DbAveragePointListEntryC::SetOrigAveragingStatus(unsigned short status)
{
    GetImpl()->m_ulOrigAveragingStatus = status;
}

unsigned short DbAveragePointListEntryC::GetTempAveragingStatus() const
{
    return static_cast<unsigned short>(GetImpl()->m_ulTempAveragingStatus);
}

// Writes only the entry; the original status and the point record stay as they are, which is what
// makes the edit detectable. Bit 0 decides about use: status 3 leaves the measurement out, status
// 2 does not.
void DbAveragePointListEntryC::SetTempAveragingStatus(unsigned short status)
{
    GetImpl()->m_ulTempAveragingStatus = status;
}

// Returns a copy in a new object that belongs to the returned handle. Changing it does not move
// the entry; that takes a call of the setter.
SDI::PositionC DbAveragePointListEntryC::GetOrigPosistion() const
{
    return SDI::PositionC(new PositionC(GetImpl()->m_oOrigPosition));
}

void DbAveragePointListEntryC::SetOrigPosistion(const SDI::PositionC& position)
{
    GetImpl()->m_oOrigPosition = *position.GetImpl();
}

SDI::PositionC DbAveragePointListEntryC::GetHomoPosistion() const
{
    return SDI::PositionC(new PositionC(GetImpl()->m_oHomoPosition));
}

// `position` is dereferenced and must hold an object. Its value is copied, so the caller may
// change or destroy it afterwards.
void DbAveragePointListEntryC::SetHomoPosistion(const SDI::PositionC& position)
{
    GetImpl()->m_oHomoPosition = *position.GetImpl();
}

SDI::PositionC DbAveragePointListEntryC::GetCachePosistion() const
{
    return SDI::PositionC(new PositionC(GetImpl()->m_oCachePosition));
}

double DbAveragePointListEntryC::GetTimeStamp() const
{
    return GetImpl()->m_dTimeStamp;
}

void DbAveragePointListEntryC::SetTimeStamp(double timeStamp)
{
    GetImpl()->m_dTimeStamp = timeStamp;
}

double DbAveragePointListEntryC::GetDiffOrd1() const
{
    return GetImpl()->m_dDiffOrd1;
}

void DbAveragePointListEntryC::SetDiffOrd1(double difference)
{
    GetImpl()->m_dDiffOrd1 = difference;
}

double DbAveragePointListEntryC::GetDiffOrd2() const
{
    return GetImpl()->m_dDiffOrd2;
}

void DbAveragePointListEntryC::SetDiffOrd2(double difference)
{
    GetImpl()->m_dDiffOrd2 = difference;
}

double DbAveragePointListEntryC::GetDiffOrd3() const
{
    return GetImpl()->m_dDiffOrd3;
}

void DbAveragePointListEntryC::SetDiffOrd3(double difference)
{
    GetImpl()->m_dDiffOrd3 = difference;
}

double DbAveragePointListEntryC::GetDiffPos() const
{
    return GetImpl()->m_dDiffPos;
}

void DbAveragePointListEntryC::SetDiffPos(double distance)
{
    GetImpl()->m_dDiffPos = distance;
}

double DbAveragePointListEntryC::GetDiffHgt() const
{
    return GetImpl()->m_dDiffHgt;
}

void DbAveragePointListEntryC::SetDiffHgt(double difference)
{
    GetImpl()->m_dDiffHgt = difference;
}

unsigned long DbAveragePointListEntryC::GetAveragingResultState() const
{
    return GetImpl()->m_ulAveragingResultState;
}

// The state goes through word32Of because unsigned long is 64 bits wide on some platforms, while
// the entry keeps a 32-bit word.
void DbAveragePointListEntryC::SetAveragingResultState(unsigned long state)
{
    GetImpl()->m_ulAveragingResultState = word32Of(state);
}

unsigned long DbAveragePointListEntryC::GetAveragingInternalState() const
{
    return GetImpl()->m_ulAveragingInternalState;
}

void DbAveragePointListEntryC::SetAveragingInternalState(unsigned long state)
{
    GetImpl()->m_ulAveragingInternalState = word32Of(state);
}

}  // namespace ODM

// Belongs to the internal entry class but is defined here, where the handle class is known. It
// lets code that holds only the entry object, such as a list, answer with a handle.
API::BaseC* ODM::AveragePointListEntryC::GetApiBase() const
{
    return lazyApiBase<ODM::DbAveragePointListEntryC>();
}
