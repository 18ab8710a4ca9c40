/*
 * Holds the state of one application: id text, type, flags, times, two optional result blocks and
 * optional instrument references. The instrument pair and the sets of related objects are
 * allocated only when needed, so code that copies, releases or synchronises them tests for absence
 * first. Assignment prepares its copies before it changes a member. To walk what the application
 * logged, it hands itself to an AllIteratorC.
 */
#include "ODB/Odb_Ool/ODM_Application.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_AllIterator.h"
#include "ODB/Odb_Ool/ODM_FeatureResult.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_PointResult.h"

#include "API_CompareTolerant.h"

#include <memory>
#include <utility>

namespace ODM {

namespace {

constexpr const char* kApplicationSource = "DataBase/ODB/Odb_Ool/ODM_Application";

// The type a constructor takes: 20051 over the highest type.
uint32_t constructedApplType(uint32_t applType, unsigned long line)
{
    // Only the upper bound is tested, so a constructor accepts 0 and the types below
    // c_firstFreeApplType, which setApplType refuses. The value is returned so that the check can
    // stand in an initializer list, and the caller's line goes into the error.
    if (applType > ApplicationC::c_lastApplType) {
        DbErrorC::throwSpecializedError(20051, "", "", kApplicationSource, line);
    }
    return applType;
}

// Both blocks absent, or both present with the same values.
bool sameBlocks(const GenericResultC* mine, const GenericResultC* theirs)
{
    // At least one pointer is null here, so they compare equal only when both are. A block against
    // no block is a difference, whatever the block contains.
    if (mine == nullptr || theirs == nullptr) {
        return mine == theirs;
    }
    return mine->isEqual(*theirs);
}

}  // namespace

ApplicationC::ApplicationC(ApplDomainKindT domainKind, uint32_t applType)
    : m_domainKind(domainKind), m_applType(constructedApplType(applType, __LINE__))
{
}

ApplicationC::ApplicationC(const char16_t* applId, ApplDomainKindT domainKind, uint32_t applType)
    : m_domainKind(domainKind), m_applType(0)
{
    // The id is taken before the type is checked, so an error over the id comes ahead of 20051.
    takeText(m_applId, applId, "", kApplicationSource, __LINE__);
    m_applType = constructedApplType(applType, __LINE__);
}

ApplicationC::ApplicationC(const ApplicationC& other)
    : PersistentObjectT(other),
      OwnedGenericResultsT(other),
      m_applId(other.m_applId),
      m_version(other.m_version),
      m_domainKind(other.m_domainKind),
      m_applType(other.m_applType),
      m_applInfoFlag(other.m_applInfoFlag),
      m_linkedObjectStatus(other.m_linkedObjectStatus),
      m_creationTime(other.m_creationTime),
      m_modificationTime(other.m_modificationTime)
{
    // The copy gets a pair of its own, and only if the source has one. The related-object sets are
    // not carried over, because they are built with the address of the application they belong to.
    if (other.m_instrument) {
        m_instrument = std::make_unique<InstrumentRefsT>(
            InstrumentRefsT{keptForCopy(other.m_instrument->info), keptForCopy(other.m_instrument->setup)});
    }
}

[[gnu::hot]] ApplicationC::ApplicationC(const ObjectIdC& storedId, const WStringC<MAX_APPL_ID_SIZE>& applId, uint32_t version,
                           ApplDomainKindT domainKind, uint32_t applType, uint32_t applInfoFlag,
                           uint32_t linkedObjectStatus, double creationTime, double modificationTime,
                           GenericResultC* settings, GenericResultC* result,
                           ObjectIdC&& instrumentInfo, ObjectIdC&& instrumentSetup)
    : PersistentObjectT(storedId),
      m_applId(applId),
      m_version(version),
      m_domainKind(domainKind),
      m_applType(applType),
      m_applInfoFlag(applInfoFlag),
      m_linkedObjectStatus(linkedObjectStatus),
      m_creationTime(creationTime),
      m_modificationTime(modificationTime)
{
    // One non-null id is enough to make the pair, the other reference then being built from a null
    // id. With both null, m_instrument stays empty.
    if (!instrumentInfo.is_null() || !instrumentSetup.is_null()) {
        m_instrument = std::make_unique<InstrumentRefsT>(
            InstrumentRefsT{d_RefC<InstrumentInfoC>(std::move(instrumentInfo)),
                            d_RefC<RexaInstrumentSetupC>(std::move(instrumentSetup))});
    }
    // The object becomes the owner of both raw blocks here, so the caller must not delete them.
    replaceBlock(std::unique_ptr<GenericResultC>(settings), c_settingsSlot);
    replaceBlock(std::unique_ptr<GenericResultC>(result), c_resultSlot);
}

ApplicationC& ApplicationC::operator=(const ApplicationC& other)
{
    if (&other != this) {
        // The blocks and the instrument pair are copied into locals first; if one of these
        // allocations throws, this object is still unchanged.
        std::unique_ptr<GenericResultC> settings = copyOfBlock(other, c_settingsSlot);
        std::unique_ptr<GenericResultC> result = copyOfBlock(other, c_resultSlot);
        std::unique_ptr<InstrumentRefsT> instrument =
            other.m_instrument ? std::make_unique<InstrumentRefsT>(*other.m_instrument) : nullptr;
        if (instrument) {
            // The addresses passed are those of the new pair, not of the one being replaced.
            // Moving the unique_ptr at the end leaves the pair where it is, so whatever happens to
            // the two references here arrives in m_instrument.
            beginAssignment({&instrument->info, &instrument->setup}, kApplicationSource, __LINE__);
        } else {
            beginAssignment({}, kApplicationSource, __LINE__);
        }
        PersistentObjectT::operator=(other);
        m_applId = other.m_applId;
        m_version = other.m_version;
        m_domainKind = other.m_domainKind;
        m_applType = other.m_applType;
        m_applInfoFlag = other.m_applInfoFlag;
        m_linkedObjectStatus = other.m_linkedObjectStatus;
        m_creationTime = other.m_creationTime;
        m_modificationTime = other.m_modificationTime;
        replaceBlock(std::move(settings), c_settingsSlot);
        replaceBlock(std::move(result), c_resultSlot);
        m_instrument = std::move(instrument);
    }
    return *this;
}

[[gnu::hot]] ApplicationC::~ApplicationC()
{
    // This has to run in this destructor: once a base destructor is reached, the members declared
    // here are gone and virtual calls no longer arrive at this class.
    record_before_image();
}

void ApplicationC::setApplId(const char16_t* applId)
{
    assignText(m_applId, applId, "", kApplicationSource, __LINE__);
}

void ApplicationC::setVersion(uint32_t version)
{
    assignValue(m_version, version);
}

void ApplicationC::setApplDomainKind(ApplDomainKindT domainKind)
{
    assignValue(m_domainKind, domainKind);
}

void ApplicationC::setApplType(uint32_t applType)
{
    // Type 0 may still be replaced, but a type from 1 to c_firstFreeApplType - 1 is fixed once
    // held, and even setting it again gives 20051. The new type must lie between
    // c_firstFreeApplType and c_lastApplType, both included, so 0 cannot be restored here.
    const bool holdsSystemType = m_applType != 0 && m_applType < c_firstFreeApplType;
    if (holdsSystemType || applType < c_firstFreeApplType || applType > c_lastApplType) {
        DbErrorC::throwSpecializedError(20051, "", "", kApplicationSource, __LINE__);
    }
    assignValue(m_applType, applType);
}

void ApplicationC::modifyApplInfoFlag(uint32_t set, uint32_t clear)
{
    modifyStatusWord(m_applInfoFlag, set, clear);
}

void ApplicationC::modifyLinkedObjectStatus(uint32_t set, uint32_t clear)
{
    modifyStatusWord(m_linkedObjectStatus, set, clear);
}

void ApplicationC::setCreationTime(double time)
{
    assignValue(m_creationTime, time);
}

void ApplicationC::setModificationTime(double time)
{
    assignValue(m_modificationTime, time);
}

ApplicationC::InstrumentRefsT& ApplicationC::instrumentRefs()
{
    // The setters come through here even with a null reference, so an existing pair does not mean
    // that either reference is set.
    if (!m_instrument) {
        m_instrument = std::make_unique<InstrumentRefsT>();
    }
    return *m_instrument;
}

void ApplicationC::setInstrumentInfo(const d_RefC<InstrumentInfoC>& instrumentInfo)
{
    assignReference(instrumentRefs().info, instrumentInfo, "", kApplicationSource, __LINE__);
}

void ApplicationC::setInstrumentSetup(const d_RefC<RexaInstrumentSetupC>& instrumentSetup)
{
    assignReference(instrumentRefs().setup, instrumentSetup, "", kApplicationSource, __LINE__);
}

ApplicationC::SetsT& ApplicationC::sets() const
{
    // Const queries such as hasPointResults need the sets too, so they are made on first use
    // inside a const method. The cast is there because the sets take a non-const owner.
    if (!m_sets) {
        m_sets = std::make_unique<SetsT>(const_cast<ApplicationC*>(this));
    }
    return *m_sets;
}

bool ApplicationC::hasPointResults() const
{
    return sets().pointResults.cardinality() != 0;
}

bool ApplicationC::hasFeatureResults() const
{
    return sets().featureResults.cardinality() != 0;
}

bool ApplicationC::hasRexaMeasurements() const
{
    return sets().rexaMeasurements.cardinality() != 0;
}

void ApplicationC::selectAllRelatedItems(AllIteratorC& iterator, uint32_t excludeMask, DbAbortTesterI* abortTester)
{
    // The order matters: setDatabase forgets the iterator's application, so it must precede
    // setCreatorApplication, and the selection fails with 20014 without one. The mask survives
    // setDatabase and bits are only added to it: an iterator already holding 0x01 and called with
    // 0x80 walks with 0x81.
    iterator.setDatabase(get_object_id().get_database_ref().get_database());
    iterator.setCreatorApplication(d_RefC<ApplicationC>(this));
    iterator.modifyExcludeMask(excludeMask, 0);
    iterator.selectRelatedItems(abortTester);
}

bool ApplicationC::isEqual(const ApplicationC& other, bool compareReferences) const
{
    // The plain values come first and the blocks last, so a cheap difference ends the test before
    // any block is compared. Times are compared with a tolerance, and the instrument references
    // count only on request.
    return m_domainKind == other.m_domainKind && m_applInfoFlag == other.m_applInfoFlag
           && m_linkedObjectStatus == other.m_linkedObjectStatus && m_applType == other.m_applType
           && m_version == other.m_version
           && (!compareReferences || (getInstrumentInfo() == other.getInstrumentInfo()
                                      && getInstrumentSetup() == other.getInstrumentSetup()))
           && m_applId == other.m_applId && API::equalTolerant(m_creationTime, other.m_creationTime)
           && API::equalTolerant(m_modificationTime, other.m_modificationTime)
           && sameBlocks(peekBlock(c_settingsSlot), other.peekBlock(c_settingsSlot))
           && sameBlocks(peekBlock(c_resultSlot), other.peekBlock(c_resultSlot));
}

[[gnu::hot]] void ApplicationC::release_owned_parts()
{
    // The instrument pair is dropped altogether, whereas the sets only release their handles and
    // stay allocated, so a later sets() call returns the same group.
    m_instrument.reset();
    if (m_sets) {
        m_sets->pointResults.releaseHandle();
        m_sets->featureResults.releaseHandle();
        m_sets->rexaMeasurements.releaseHandle();
    }
    releaseBlocks();
}

void ApplicationC::mark_clean()
{
    // The blocks' modified state is cleared separately from the object's own, so both calls are
    // needed.
    clearBlocksModified();
    PersistentObjectT::mark_clean();
}

bool ApplicationC::sync_references()
{
    // An absent pair has nothing to number and counts as done. The blocks are synchronised even
    // when the instrument references gave false; joining the calls with && would skip them. One
    // false makes the whole result false.
    bool numbered = !m_instrument || d_Ref_AnyC::sync_object_ids({&m_instrument->info, &m_instrument->setup});
    if (!syncBlockReferences()) {
        numbered = false;
    }
    return numbered;
}

}  // namespace ODM
