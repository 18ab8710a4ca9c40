#pragma once
// Which onboard application produced data in a job: its identifier (at most
// 32 characters), domain kind, type, version, two flag words, times, the
// instrument and total-station set-up it worked with, and two generic
// result blocks of at most 15000 bytes each that it owns and watches (its
// settings and its results). Technical points, point results, feature
// results, free codes and measurements refer to it; it hands out the sets
// of its point results, feature results and total-station measurements.
//
// Types below 15000 belong to the system's own applications: they come only
// from construction, loading, copies and assignment, and an application of
// such a type keeps it; setApplType gives free types (15000 to 65535) only.
//
// isEqual needs both sides to hold a block, or neither: a block on one side
// alone makes two applications unequal, whichever side holds it.
#include "ODB/Odb_Ool/ODM_FeatureResultSet.h"
#include "ODB/Odb_Ool/ODM_OwnedGenericResult.h"
#include "ODB/Odb_Ool/ODM_PersistentObject.h"
#include "ODB/Odb_Ool/ODM_PointResultSet.h"
#include "ODB/Odb_Ool/ODM_RexaMeasurementSet.h"
#include "ODB/Odb_Ool/ODM_d_Ref.h"

#include "ODM_WString.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace ODM {

class AllIteratorC;
class DbAbortTesterI;

class ApplicationC : public PersistentObjectT<ApplicationC>, public OwnedGenericResultsT<ApplicationC, 2> {
public:
    // Its four values (0 to 3) belong to the applications; stored unchanged.
    enum ApplDomainKindT : int32_t {};

    static constexpr unsigned MAX_APPL_ID_SIZE = 32;
    static constexpr uint32_t c_blockCapacity = 15000;
    // The lowest type setApplType gives, and the highest of all.
    static constexpr uint32_t c_firstFreeApplType = 15000;
    static constexpr uint32_t c_lastApplType = 0xFFFF;
    // The storage sorts applications by unique id (0), type (1) or creation
    // time (2).
    static constexpr int32_t c_sortKeyCount = 3;

    // A type over c_lastApplType: 20051.
    ApplicationC(ApplDomainKindT domainKind, uint32_t applType);
    // An identifier over MAX_APPL_ID_SIZE characters: 20027; then the type
    // as above.
    ApplicationC(const char16_t* applId, ApplDomainKindT domainKind, uint32_t applType);
    // Every attribute; the blocks copied, the sets the copy's own; a copy in
    // a job clears each reference into another job.
    ApplicationC(const ApplicationC& other);
    // As the mapper loads it; the application takes both blocks (or none)
    // over, and refers to the instrument information and the set-up by the
    // ids given (moved in; the null id for none). The identifier comes as
    // the mapper decoded it, within MAX_APPL_ID_SIZE characters by its type
    // (the decode refuses a longer one with 20027, so no object is made).
    ApplicationC(const ObjectIdC& storedId, const WStringC<MAX_APPL_ID_SIZE>& applId, uint32_t version,
                 ApplDomainKindT domainKind,
                 uint32_t applType, uint32_t applInfoFlag, uint32_t linkedObjectStatus, double creationTime,
                 double modificationTime, GenericResultC* settings, GenericResultC* result,
                 ObjectIdC&& instrumentInfo, ObjectIdC&& instrumentSetup);
    // Marks a stored target modified; 20015 for a reference into another
    // job, 20020 for a block whose values do not fit 15000 bytes; nothing
    // changed then. Id, state and sets stay the target's.
    ApplicationC& operator=(const ApplicationC& other);
    ~ApplicationC() override;

    const char16_t* getApplId() const { return m_applId.wcstr(); }
    void setApplId(const char16_t* applId);
    uint32_t getVersion() const { return m_version; }
    void setVersion(uint32_t version);
    ApplDomainKindT getApplDomainKind() const { return m_domainKind; }
    void setApplDomainKind(ApplDomainKindT domainKind);
    uint32_t getApplType() const { return m_applType; }
    // 20051, nothing changed, when the application holds a type below
    // c_firstFreeApplType other than 0, or `applType` lies outside
    // c_firstFreeApplType .. c_lastApplType.
    void setApplType(uint32_t applType);
    uint32_t getApplInfoFlag() const { return m_applInfoFlag; }
    void modifyApplInfoFlag(uint32_t set, uint32_t clear);
    uint32_t getLinkedObjectStatus() const { return m_linkedObjectStatus; }
    void modifyLinkedObjectStatus(uint32_t set, uint32_t clear);
    double getCreationTime() const { return m_creationTime; }
    void setCreationTime(double time);
    double getModificationTime() const { return m_modificationTime; }
    void setModificationTime(double time);
    d_RefC<InstrumentInfoC> getInstrumentInfo() const
    {
        return m_instrument ? m_instrument->info : d_RefC<InstrumentInfoC>();
    }
    void setInstrumentInfo(const d_RefC<InstrumentInfoC>& instrumentInfo);
    d_RefC<RexaInstrumentSetupC> getInstrumentSetup() const
    {
        return m_instrument ? m_instrument->setup : d_RefC<RexaInstrumentSetupC>();
    }
    void setInstrumentSetup(const d_RefC<RexaInstrumentSetupC>& instrumentSetup);

    // The block; made with this name when there is none (the application
    // marked modified), else the name is not looked at.
    [[nodiscard]] GenericResultC* getGenericSettings(const char* name) { return getBlock(name, c_settingsSlot); }
    // 20020, nothing changed, for a capacity over 15000.
    void setGenericSettings(GenericResultC* block) { setBlock(block, c_settingsSlot); }
    GenericResultC* peekGenericSettings() const { return peekBlock(c_settingsSlot); }
    [[nodiscard]] GenericResultC* getGenericResult(const char* name) { return getBlock(name, c_resultSlot); }
    void setGenericResult(GenericResultC* block) { setBlock(block, c_resultSlot); }
    GenericResultC* peekGenericResult() const { return peekBlock(c_resultSlot); }

    // Each the same set for the application's life, made when first asked.
    const PointResultSetC* getPointResultSet() const { return &sets().pointResults; }
    const FeatureResultSetC* getFeatureResultSet() const { return &sets().featureResults; }
    const RexaMeasurementSetC* getRexaMeasurementSet() const { return &sets().rexaMeasurements; }
    // Whether the job holds one of them; false, without asking the storage,
    // for an application that is not stored.
    [[nodiscard]] bool hasPointResults() const;
    [[nodiscard]] bool hasFeatureResults() const;
    [[nodiscard]] bool hasRexaMeasurements() const;

    // Sets `iterator` up over everything this application logged, with the
    // bits of `excludeMask` added to its exclude mask, and stands it on the
    // first item. 20033 for an application outside a job.
    void selectAllRelatedItems(AllIteratorC& iterator, uint32_t excludeMask, DbAbortTesterI* abortTester);

    // The times tolerantly (2^-52 of the larger's exponent), the references
    // on request, everything else exactly, the blocks by their values.
    [[nodiscard]] bool isEqual(const ApplicationC& other, bool compareReferences) const;

    void release_owned_parts() override;
    void mark_clean() override;
    bool sync_references() override;

private:
    // The block slots; the result block goes first when the application is
    // freed (the last slot first).
    static constexpr std::size_t c_settingsSlot = 0;
    static constexpr std::size_t c_resultSlot = 1;

    // The instrument information and set-up, held once either is set or
    // loaded: most applications refer to neither, and an application
    // without them is the smaller for it.
    struct InstrumentRefsT {
        d_RefC<InstrumentInfoC> info;
        d_RefC<RexaInstrumentSetupC> setup;
    };
    InstrumentRefsT& instrumentRefs();

    // The sets it hands out, made when one is first asked for: most
    // applications a commit stores are never asked.
    struct SetsT {
        explicit SetsT(ApplicationC* owner) : pointResults(owner), featureResults(owner), rexaMeasurements(owner) {}
        PointResultSetC pointResults;
        FeatureResultSetC featureResults;
        RexaMeasurementSetC rexaMeasurements;
    };
    SetsT& sets() const;

    WStringC<MAX_APPL_ID_SIZE> m_applId;
    uint32_t m_version = 0;
    ApplDomainKindT m_domainKind;
    uint32_t m_applType;
    uint32_t m_applInfoFlag = 0;
    uint32_t m_linkedObjectStatus = 0;
    double m_creationTime = 0.0;
    double m_modificationTime = 0.0;
    std::unique_ptr<InstrumentRefsT> m_instrument;
    mutable std::unique_ptr<SetsT> m_sets;
};

}  // namespace ODM
