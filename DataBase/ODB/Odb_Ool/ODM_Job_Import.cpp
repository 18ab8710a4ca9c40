/*
 * Copies records from one job database into another together with the records they refer to. The
 * usual step looks the source up in the memento, copies it, checkpoints so that the copy is
 * stored, maps source to copy and answers how many objects it created. The list imports select
 * their sources first and then use a transaction for each one, while the helpers for single
 * records mostly work in the caller's transaction. One memento has to serve all steps of an
 * import, because later copies find the counterparts of their references through it.
 */
#include "ODB/Odb_Ool/ODM_Job.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Ool/ODM_AbstractPoint.h"
#include "ODB/Odb_Ool/ODM_AllIterator.h"
#include "ODB/Odb_Ool/ODM_Application.h"
#include "ODB/Odb_Ool/ODM_CodeAttributeDescriptor.h"
#include "ODB/Odb_Ool/ODM_CodeAttributeSets.h"
#include "ODB/Odb_Ool/ODM_CodeDescriptor.h"
#include "ODB/Odb_Ool/ODM_CodeGroup.h"
#include "ODB/Odb_Ool/ODM_CodeShortcut.h"
#include "ODB/Odb_Ool/ODM_ControlPointPair.h"
#include "ODB/Odb_Ool/ODM_Ellipsoid.h"
#include "ODB/Odb_Ool/ODM_Feature.h"
#include "ODB/Odb_Ool/ODM_FeatureResult.h"
#include "ODB/Odb_Ool/ODM_FreeCode.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_GeoidModel.h"
#include "ODB/Odb_Ool/ODM_InstrumentInfo.h"
#include "ODB/Odb_Ool/ODM_JobImportMemento.h"
#include "ODB/Odb_Ool/ODM_PointResult.h"
#include "ODB/Odb_Ool/ODM_Projection.h"
#include "ODB/Odb_Ool/ODM_RexaCalibration.h"
#include "ODB/Odb_Ool/ODM_RexaCorrection.h"
#include "ODB/Odb_Ool/ODM_RexaInstrumentSetup.h"
#include "ODB/Odb_Ool/ODM_RexaMeasurement.h"
#include "ODB/Odb_Ool/ODM_SortCriterion.h"
#include "ODB/Odb_Ool/ODM_TESSELModel.h"
#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"
#include "ODB/Odb_Ool/ODM_Transformation.h"
#include "ODB/Odb_Ool/ODM_TransformationSet.h"
#include "ODB/Odb_Ool/ODM_Variant.h"
#include "ODB/Odb_Ool/ODM_Vector.h"
#include "ODB/Odb_Ool/ODM_d_Extent.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace ODM {

namespace {

constexpr const char* kJob_ImportSource = "DataBase/ODB/Odb_Ool/ODM_Job_Import";
// Free codes, which an application's import leaves behind.
constexpr uint32_t kFreeCodesExcluded = 0x40;
// The sort keys the code list is matched by, and the comparison of a find
// that asks for an equal key.
constexpr int32_t kCodeGroupsByName = 1;
constexpr int32_t kCodeDescriptorsByCodeId = 1;
constexpr int32_t kCodeDescriptorsByShortcut = 4;
constexpr int kEqualKey = 1;

[[noreturn]] void raiseImport(unsigned long code, unsigned long line)
{
    DbErrorC::throwSpecializedError(code, "", "", kJob_ImportSource, line);
}

// The copy the memento maps `source` to; null when none.
template <class T>
d_RefC<T> mappedCopy(const JobImportMementoC& memento, const d_RefC<T>& source)
{
    // The memento keeps ids of objects of many classes, so the lookup goes through the untyped
    // reference and is given its class back here.
    d_Ref_AnyC copy;
    memento.mapReference(source, copy);
    return d_RefC<T>(copy);
}

template <class T>
bool isMapped(const JobImportMementoC& memento, const d_RefC<T>& source)
{
    return !mappedCopy(memento, source).is_null();
}

// A new object in `destination` copied from `source` (its references into
// the source job left null by the copy).
template <class T>
T* copyInto(d_DatabaseC* destination, const T& source)
{
    // This form of new creates the object in the destination job, so the callers do not delete the
    // result. Its references are set afterwards, before the next checkpoint where possible.
    return new (destination, "imported") T(source);
}

// Stores what the calling task's transaction created so far.
void checkpoint()
{
    // Works on the task's current transaction, which is why the helpers take no transaction
    // argument but need an active one. The transaction goes on afterwards, so a copy can still be
    // changed before the commit.
    d_TransactionC::current()->checkpoint();
}

// Maps `source` to the stored `copy` and answers the copy's reference.
template <class T>
d_RefC<T> mapTo(JobImportMementoC& memento, const d_RefC<T>& source, const T* copy)
{
    // Built from the object id and not from the pointer, so this must follow the checkpoint that
    // stores the copy.
    const d_RefC<T> stored(copy->get_object_id());
    memento.addReferenceMapping(source, stored);
    return stored;
}

void beginImportTransaction(d_TransactionC& transaction)
{
    // The single place that chooses the mode, so every transaction of the import is begun alike.
    transaction.begin(true, false);
}

// The objects of class T in `database` that pass `filter`, in the extent's
// own order, selected in a transaction of their own.
template <class T>
void selectAll(d_DatabaseC* database, const FilterC<T>* filter, d_IteratorC<d_RefC<T>>& iterator)
{
    // The iterator is walked only after this transaction has ended, which leaves the callers free
    // to begin one for each object.
    d_TransactionC transaction;
    beginImportTransaction(transaction);
    const d_ExtentC<T> extent(database, false);
    extent.select(filter, nullptr, iterator, nullptr);
    transaction.commit();
}

// A selection of the objects of class T in one job in the order of one sort
// key, to find in.
template <class T>
struct KeyedSelectionT {
    KeyedSelectionT(d_DatabaseC* database, int32_t sortKey) : extent(database, false), sort(SO_Ascending, sortKey)
    {
        extent.select(nullptr, &sort, iterator, nullptr);
    }
    // Stands on the first object stored with the key of `probe`; the
    // storage searches its current records, so a selection serves a whole
    // import, the copies it made included.
    [[nodiscard]] bool findEqual(T& probe) { return extent.find(iterator, &probe, &sort, kEqualKey); }

    // Declared ahead of the iterator, so the iterator is destroyed first. The same sort criterion
    // serves the selection and the later finds, which keeps the search key and the order of the
    // iterator in step.
    const d_ExtentC<T> extent;
    const SortCriterionC<T> sort;
    d_IteratorC<d_RefC<T>> iterator;
};

void checkJobs(const d_DatabaseC* source, const d_DatabaseC* destination, bool importCodes, unsigned long line)
{
    // The line comes from the caller, so the error names the import that was called.
    if (source == nullptr || destination == nullptr) {
        raiseImport(20003, line);
    }
    // A request to import codes along with other records is refused before anything is selected or
    // created. Codes come over through importCodeDescriptors, which passes false here.
    if (importCodes) {
        raiseImport(20001, line);
    }
}

}  // namespace

// The lookups into the destination's code list, built once for a call of importCodeDescriptors and
// shared by all its groups and descriptors. Descriptors need two selections because a shortcut and
// a code id are searched in different sort orders.
struct JobC::DestinationCodeListT {
    // Selected in the calling task's transaction.
    explicit DestinationCodeListT(d_DatabaseC* destination)
        : job(destination),
          groupsByName(destination, kCodeGroupsByName),
          descriptorsByShortcut(destination, kCodeDescriptorsByShortcut),
          descriptorsByCodeId(destination, kCodeDescriptorsByCodeId)
    {
    }

    d_DatabaseC* const job;
    KeyedSelectionT<CodeGroupC> groupsByName;
    KeyedSelectionT<CodeDescriptorC> descriptorsByShortcut;
    KeyedSelectionT<CodeDescriptorC> descriptorsByCodeId;
};

void JobC::prepareImport(JobImportMementoC& memento)
{
    // Mappings left from an earlier import would make its sources count as copied already, and
    // they would be skipped even for another destination job.
    memento.clear();
}

void JobC::finishImport(JobImportMementoC& memento)
{
    // Nothing can be resolved through the memento after this, so it belongs behind the last step
    // of the import.
    memento.clear();
}

unsigned long JobC::importCodeDescriptors(d_DatabaseC* source, d_DatabaseC* destination, JobImportMementoC& memento,
                                          unsigned long& copied, unsigned long& found,
                                          const FilterC<CodeDescriptorC>* filter)
{
    // Set before the checks, so both counts are defined even when the call throws. They count
    // descriptors only, while the result counts every object made: a new group with one descriptor
    // already present and one new descriptor with three attributes gives copied 1, found 1 and a
    // result of 1 + 1 + 3 = 5.
    copied = 0;
    found = 0;
    checkJobs(source, destination, false, __LINE__);
    unsigned long created = 0;
    d_IteratorC<d_RefC<CodeDescriptorC>> descriptors;
    // Held by pointer because it has to be built inside the first transaction and yet outlive it
    // for the loop below.
    std::unique_ptr<DestinationCodeListT> present;
    {
        d_TransactionC transaction;
        beginImportTransaction(transaction);
        present = std::make_unique<DestinationCodeListT>(destination);
        d_IteratorC<d_RefC<CodeGroupC>> groups;
        const d_ExtentC<CodeGroupC> groupExtent(source, false);
        groupExtent.select(nullptr, nullptr, groups, nullptr);
        // The filter applies to descriptors only, so every group of the source comes over, empty
        // ones included. The descriptors copied later then find their group in the memento.
        for (; groups.not_done(); groups.advance()) {
            d_RefC<CodeGroupC> counterpart;
            created += importCodeGroup(groups.get_element(), counterpart, *present, memento);
        }
        const d_ExtentC<CodeDescriptorC> descriptorExtent(source, false);
        descriptorExtent.select(filter, nullptr, descriptors, nullptr);
        transaction.commit();
    }
    while (descriptors.not_done()) {
        d_TransactionC transaction;
        beginImportTransaction(transaction);
        const d_RefC<CodeDescriptorC> descriptor = descriptors.get_element();
        // A descriptor mapped by an earlier call with the same memento is passed over and enters
        // neither count.
        if (!isMapped(memento, descriptor)) {
            created += importCodeDescriptor(descriptor, *present, memento, copied, found);
        }
        descriptors.advance();
        transaction.commit();
    }
    return created;
}

unsigned long JobC::importCodeGroup(const d_RefC<CodeGroupC>& source, d_RefC<CodeGroupC>& out,
                                    DestinationCodeListT& destination, JobImportMementoC& memento)
{
    // The guard most helpers here share: `out` is filled from the memento first, so the caller
    // gets the copy even when nothing is created, and a null source returns before it would be
    // followed.
    out = mappedCopy(memento, source);
    if (source.is_null() || !out.is_null()) {
        return 0;
    }
    const CodeGroupC& original = *source.operator->();
    KeyedSelectionT<CodeGroupC>& byName = destination.groupsByName;
    CodeGroupC probe(original.getName());
    // A group of the same name in the destination stands in for the source group. It is mapped but
    // left unchanged, and it does not count as created.
    if (byName.findEqual(probe)) {
        out = byName.iterator.get_element();
        memento.addReferenceMapping(source, out);
        return 0;
    }
    const CodeGroupC* copy = copyInto(destination.job, original);
    // The checkpoint comes between copying and mapping because mapTo reads the object id of the
    // stored copy.
    checkpoint();
    out = mapTo(memento, source, copy);
    return 1;
}

unsigned long JobC::importCodeDescriptor(const d_RefC<CodeDescriptorC>& source, DestinationCodeListT& destination,
                                         JobImportMementoC& memento, unsigned long& copied, unsigned long& found)
{
    CodeDescriptorC& original = *source.operator->();
    // Descriptors without a shortcut are left out of this test, or any two of them would match
    // each other.
    if (original.getShortCut() != CodeShortcutC::c_noShortcut) {
        KeyedSelectionT<CodeDescriptorC>& byShortcut = destination.descriptorsByShortcut;
        CodeDescriptorC probe;
        probe.setShortCut(original.getShortCut());
        // A shortcut already taken is enough to leave the descriptor out, whatever code id the
        // present one has. As the two may be different codes, no mapping is made between them.
        if (byShortcut.findEqual(probe)) {
            ++found;  // neither copied nor mapped
            return 0;
        }
    }
    {
        KeyedSelectionT<CodeDescriptorC>& byCodeId = destination.descriptorsByCodeId;
        CodeDescriptorC probe(original.getCodeId());
        // Several descriptors may share a code id and differ in their intended use. The find
        // stands on the first of them, and the iterator, sorted by code id, reaches the others
        // until the id changes. With A for one use, A for a second and B stored, an original A of
        // the second use matches at the second step, while an A of a third use stops at B and is
        // copied.
        if (byCodeId.findEqual(probe)) {
            const std::u16string_view codeId(original.getCodeId());
            for (d_IteratorC<d_RefC<CodeDescriptorC>>& present = byCodeId.iterator; present.not_done();
                 present.advance()) {
                const d_RefC<CodeDescriptorC> candidate = present.get_element();
                if (std::u16string_view(candidate->getCodeId()) != codeId) {
                    break;
                }
                if (candidate->getIntendedUse() == original.getIntendedUse()) {
                    ++found;
                    memento.addReferenceMapping(source, candidate);
                    return 0;
                }
            }
        }
    }
    // Settled before the descriptor is copied, because importCodeGroup may checkpoint and would
    // otherwise store the new descriptor without its group. Usually the group is mapped already
    // and adds 0.
    d_RefC<CodeGroupC> group;
    unsigned long created = importCodeGroup(original.getCodeGroup(), group, destination, memento);
    CodeDescriptorC* copy = copyInto(destination.job, original);
    copy->setCodeGroup(group);
    // Usage in the source job does not carry over: the time goes back to 0, and further down the
    // attributes lose their last used value.
    copy->setLastUsageTime(0.0);
    ++created;
    ++copied;
    checkpoint();
    // Mapped ahead of its attributes, since each attribute copy has to refer back to the stored
    // descriptor.
    const d_RefC<CodeDescriptorC> copyRef = mapTo(memento, source, copy);

    d_IteratorC<d_RefC<CodeAttributeDescriptorC>> attributes;
    original.getCodeAttributeDescriptorSet()->setupIterator(nullptr, attributes);
    for (; attributes.not_done(); attributes.advance()) {
        // The attributes are not looked up in the memento: they are reached through their
        // descriptor alone, and a descriptor that is already mapped does not get this far.
        const d_RefC<CodeAttributeDescriptorC> attribute = attributes.get_element();
        CodeAttributeDescriptorC* attributeCopy = copyInto(destination.job, *attribute.operator->());
        attributeCopy->setCodeDescriptor(copyRef);
        attributeCopy->setLastUsedValue(VariantC());
        attributeCopy->modifyCodeAttrDescrStatus(0, CodeAttributeDescriptorC::SB_LastUsedRequired);
        ++created;
        checkpoint();
        mapTo(memento, attribute, attributeCopy);
    }
    return created;
}

unsigned long JobC::importTechnicalPoints(d_DatabaseC* source, d_DatabaseC* destination, JobImportMementoC& memento,
                                          const FilterC<TechnicalPointC>* filter, bool importCodes)
{
    checkJobs(source, destination, importCodes, __LINE__);
    d_IteratorC<d_RefC<TechnicalPointC>> points;
    // The filter picks the starting points only. A point named in the block of a chosen one is
    // copied too, even if the filter would leave it out.
    selectAll(source, filter, points);
    unsigned long created = 0;
    while (points.not_done()) {
        d_TransactionC transaction;
        beginImportTransaction(transaction);
        const d_RefC<TechnicalPointC> point = points.get_element();
        // True for points that came over earlier because another point's block or a vector named
        // them. They are not copied twice.
        if (!isMapped(memento, point)) {
            d_RefC<TechnicalPointC> copy;
            created += importTechnicalPoint(point, copy, destination, memento);
        }
        points.advance();
        transaction.commit();
    }
    return created;
}

unsigned long JobC::importTechnicalPoint(const d_RefC<TechnicalPointC>& source, d_RefC<TechnicalPointC>& out,
                                         d_DatabaseC* destination, JobImportMementoC& memento)
{
    // The point is mapped before its block is rebuilt, and this lookup is what ends the recursion
    // when blocks name each other's points.
    out = mappedCopy(memento, source);
    if (source.is_null() || !out.is_null()) {
        return 0;
    }
    const TechnicalPointC& original = *source.operator->();
    // Technical points may share an abstract point. The first of them copies it, and the others
    // find that copy in the memento.
    const d_RefC<AbstractPointC> sourceAbstract(original.getAbstractPoint());
    d_RefC<AbstractPointC> abstract = mappedCopy(memento, sourceAbstract);
    TechnicalPointC* copy = copyInto(destination, original);
    // A block naming points or vectors names objects of the source job:
    // the copy is stored without it and takes it rebuilt once it is mapped,
    // so that points naming each other find each other's copy.
    GenericResultC* const sourceBlock = original.peekGenericResult();
    const bool rebuildBlock = sourceBlock != nullptr && sourceBlock->holdsReferences();
    if (rebuildBlock) {
        // Takes away only the block the copy constructor gave the copy; sourceBlock still belongs
        // to the original and is read again below. A block without references needs no rebuilding
        // and stays as copied.
        copy->setGenericResult(nullptr);
    }
    // Looked up but never imported from here, so the creator is null unless its application was
    // mapped before the point.
    copy->setCreatorApplication(mappedCopy(memento, original.getCreatorApplication()));
    unsigned long created = 1;
    // Kept as a plain pointer until the checkpoint below has stored it. Only then can its id go
    // into the memento, whereas the new point can already refer to it.
    AbstractPointC* newAbstract = nullptr;
    if (abstract.is_null() && !sourceAbstract.is_null()) {
        newAbstract = copyInto(destination, *sourceAbstract.operator->());
        abstract = d_RefC<AbstractPointC>(newAbstract);
        ++created;
    }
    copy->setAbstractPoint(abstract);
    checkpoint();
    out = mapTo(memento, source, copy);
    if (newAbstract != nullptr) {
        mapTo(memento, sourceAbstract, newAbstract);
    }
    if (rebuildBlock) {
        GenericResultC* block = nullptr;
        // If A's block names B and B's block names A, A is stored and mapped first, then B. B's
        // block finds A in the memento and is finished, and A's block is finished after it. With
        // new abstract points for both, the result is 4.
        created += importGenericResult(sourceBlock, TechnicalPointC::c_blockCapacity, block, destination, memento);
        copy->setGenericResult(block);
        checkpoint();
    }
    return created;
}

unsigned long JobC::importInstrumentInfo(const d_RefC<InstrumentInfoC>& source, d_RefC<InstrumentInfoC>& out,
                                         d_DatabaseC* destination, JobImportMementoC& memento)
{
    out = mappedCopy(memento, source);
    if (source.is_null() || !out.is_null()) {
        return 0;
    }
    const InstrumentInfoC* copy = copyInto(destination, *source.operator->());
    checkpoint();
    out = mapTo(memento, source, copy);
    return 1;
}

unsigned long JobC::importRexaInstrumentSetup(const d_RefC<RexaInstrumentSetupC>& source,
                                              d_RefC<RexaInstrumentSetupC>& out, d_DatabaseC* destination,
                                              JobImportMementoC& memento)
{
    out = mappedCopy(memento, source);
    if (source.is_null() || !out.is_null()) {
        return 0;
    }
    const RexaInstrumentSetupC& original = *source.operator->();
    d_RefC<TechnicalPointC> station;
    // The station and the instrument come over before the setup is copied. Their imports
    // checkpoint, and a setup created earlier would be stored without its references.
    unsigned long created = importTechnicalPoint(original.getStationTechPoint(), station, destination, memento);
    d_RefC<InstrumentInfoC> instrument;
    created += importInstrumentInfo(original.getInstrumentInfo(), instrument, destination, memento);
    RexaInstrumentSetupC* copy = copyInto(destination, original);
    copy->setInstrumentInfo(instrument);
    copy->setStationTechPoint(station);
    checkpoint();
    out = mapTo(memento, source, copy);
    // The 1 is the setup itself. A new station point with a new abstract point and an instrument
    // already mapped give 2 + 0 + 1 = 3.
    return created + 1;
}

unsigned long JobC::importRexaCalibration(const d_RefC<RexaCalibrationC>& source, d_RefC<RexaCalibrationC>& out,
                                          d_DatabaseC* destination, JobImportMementoC& memento)
{
    out = mappedCopy(memento, source);
    if (source.is_null() || !out.is_null()) {
        return 0;
    }
    const RexaCalibrationC& original = *source.operator->();
    d_RefC<InstrumentInfoC> instrument;
    // Imported ahead of the copy for the same reason as in importRexaInstrumentSetup. Calibrations
    // that share an instrument end up with the same copy of it.
    const unsigned long created = importInstrumentInfo(original.getInstrumentInfo(), instrument, destination, memento);
    RexaCalibrationC* copy = copyInto(destination, original);
    copy->setInstrumentInfo(instrument);
    checkpoint();
    out = mapTo(memento, source, copy);
    return created + 1;
}

unsigned long JobC::importRexaCorrection(const d_RefC<RexaCorrectionC>& source, d_RefC<RexaCorrectionC>& out,
                                         d_DatabaseC* destination, JobImportMementoC& memento)
{
    out = mappedCopy(memento, source);
    if (source.is_null() || !out.is_null()) {
        return 0;
    }
    const RexaCorrectionC* copy = copyInto(destination, *source.operator->());
    checkpoint();
    out = mapTo(memento, source, copy);
    return 1;
}

unsigned long JobC::importGenericResult(GenericResultC* source, uint32_t capacity, GenericResultC*& out,
                                        d_DatabaseC* destination, JobImportMementoC& memento)
{
    // The caller gets a new block it has to hand on to an owner, or null. A missing block and one
    // without any values both give null, so an empty block is not recreated.
    out = nullptr;
    char key[GenericResultC::kKeyBufferSize];
    VariantC value;
    if (source == nullptr || !source->getFirstVariant(key, value)) {
        return 0;
    }
    // Owned here until every value is in, so an error in a nested import frees the unfinished
    // block. The capacity is the limit of the record that will hold it.
    auto rebuilt = std::make_unique<GenericResultC>("", capacity);
    unsigned long created = 0;
    do {
        if (value.getValueType() == VariantC::VT_TechPointRef) {
            d_RefC<TechnicalPointC> point;
            created += importTechnicalPoint(d_RefC<TechnicalPointC>(value.getTechPointRefVal()), point, destination,
                                            memento);
            // The value keeps its type and key and now names the copy. Values that are neither
            // point nor vector references go over unchanged.
            value.setTechPointRefVal(point);
        } else if (value.getValueType() == VariantC::VT_VectorRef) {
            const d_RefC<VectorC> vector(value.getVectorRefVal());
            d_RefC<VectorC> copyRef = mappedCopy(memento, vector);
            if (copyRef.is_null() && !vector.is_null()) {
                const VectorC& original = *vector.operator->();
                d_RefC<TechnicalPointC> base;
                d_RefC<TechnicalPointC> end;
                // This can come back to the same vector. Take V from A to B with A's block naming
                // V: importing A stores and maps A, its block leads to V, finds A, imports B and
                // stores V. Back here the second lookup finds that V, so only one is made.
                created += importTechnicalPoint(original.getBasePoint(), base, destination, memento);
                created += importTechnicalPoint(original.getEndPoint(), end, destination, memento);
                // The block of one of the points may have named the vector.
                copyRef = mappedCopy(memento, vector);
                if (copyRef.is_null()) {
                    VectorC* copy = copyInto(destination, original);
                    copy->setBasePoint(base);
                    copy->setEndPoint(end);
                    ++created;
                    checkpoint();
                    copyRef = mapTo(memento, vector, copy);
                }
            }
            value.setVectorRefVal(copyRef);
        }
        // Reached for every value, so the rebuilt block has the same keys as the source, filled in
        // the same sequence.
        rebuilt->setVariant(key, value);
    } while (source->getNextVariant(key, value));
    out = rebuilt.release();
    return created;
}

unsigned long JobC::importApplications(d_DatabaseC* source, d_DatabaseC* destination, JobImportMementoC& memento,
                                       const FilterC<ApplicationC>* filter, bool importCodes)
{
    checkJobs(source, destination, importCodes, __LINE__);
    d_IteratorC<d_RefC<ApplicationC>> applications;
    selectAll(source, filter, applications);
    unsigned long created = 0;
    while (applications.not_done()) {
        d_TransactionC transaction;
        beginImportTransaction(transaction);
        const d_RefC<ApplicationC> application = applications.get_element();
        // The whole application is skipped when it is mapped already, its related items included.
        if (!isMapped(memento, application)) {
            ApplicationC& original = *application.operator->();
            d_RefC<InstrumentInfoC> instrument;
            created += importInstrumentInfo(original.getInstrumentInfo(), instrument, destination, memento);
            ApplicationC* copy = copyInto(destination, original);
            copy->setInstrumentInfo(instrument);
            ++created;
            // The application is stored and mapped before its setup, blocks and items, because
            // points copied with them look up their creator application in the memento and would
            // be left with null. That is why the setup and the blocks are set on the copy
            // afterwards.
            checkpoint();
            mapTo(memento, application, copy);
            d_RefC<RexaInstrumentSetupC> setup;
            created += importRexaInstrumentSetup(original.getInstrumentSetup(), setup, destination, memento);
            copy->setInstrumentSetup(setup);
            GenericResultC* settings = nullptr;
            created += importGenericResult(original.peekGenericSettings(), ApplicationC::c_blockCapacity, settings,
                                           destination, memento);
            // Replaces the settings brought along by the copy constructor, whose references would
            // point into the source job. When there was nothing to rebuild this sets null.
            copy->setGenericSettings(settings);
            GenericResultC* result = nullptr;
            created += importGenericResult(original.peekGenericResult(), ApplicationC::c_blockCapacity, result,
                                           destination, memento);
            copy->setGenericResult(result);
            // importApplicationItems begins a transaction of its own, which needs this one to be
            // finished. A failure there therefore leaves the application itself stored.
            transaction.commit();
            created += importApplicationItems(application, false, destination, memento);
            // Begun again so that moving the iterator and the commit at the end of the loop have a
            // transaction in both branches.
            beginImportTransaction(transaction);
        }
        applications.advance();
        transaction.commit();
    }
    return created;
}

unsigned long JobC::importFeature(const d_RefC<FeatureC>& source, d_RefC<FeatureC>& out, d_DatabaseC* destination,
                                  JobImportMementoC& memento)
{
    out = mappedCopy(memento, source);
    if (source.is_null() || !out.is_null()) {
        return 0;
    }
    const FeatureC& original = *source.operator->();
    GenericResultC* block = nullptr;
    // The block can be built before the feature exists, because rebuilding leads to points and
    // vectors only and never back to a feature. One checkpoint then stores the feature complete.
    unsigned long created =
        importGenericResult(original.peekGenericResult(), FeatureC::c_blockCapacity, block, destination, memento);
    FeatureC* copy = copyInto(destination, original);
    // Null when the creating application has not been imported with this memento.
    copy->setCreatorApplication(mappedCopy(memento, original.getCreatorApplication()));
    // The rebuilt block, or null, takes the place of the one copied from the source.
    copy->setGenericResult(block);
    checkpoint();
    out = mapTo(memento, source, copy);
    return created + 1;
}

unsigned long JobC::importApplicationItems(const d_RefC<ApplicationC>& application, bool includeFreeCodes,
                                           d_DatabaseC* destination, JobImportMementoC& memento)
{
    // The caller must have no active transaction. All items of the application share this one,
    // with a checkpoint after each new object, unlike the list imports with a transaction for each
    // object.
    d_TransactionC transaction;
    beginImportTransaction(transaction);
    AllIteratorC items;
    application->selectAllRelatedItems(items, includeFreeCodes ? 0 : kFreeCodesExcluded, nullptr);
    unsigned long created = 0;
    for (; items.not_done(); items.advance()) {
        switch (items.getTypeOfCurrentItem()) {
        case AllIteratorC::IT_InstrumentInfo: {
            // The copy's reference is not needed here. The memento keeps it for the setups,
            // calibrations and measurements that name the same instrument.
            d_RefC<InstrumentInfoC> copy;
            created += importInstrumentInfo(items.getCurrentInstrumentInfo(), copy, destination, memento);
            break;
        }
        case AllIteratorC::IT_RexaInstrumentSetup: {
            d_RefC<RexaInstrumentSetupC> copy;
            created += importRexaInstrumentSetup(items.getCurrentRexaInstrumentSetup(), copy, destination, memento);
            break;
        }
        case AllIteratorC::IT_RexaCalibration: {
            d_RefC<RexaCalibrationC> copy;
            created += importRexaCalibration(items.getCurrentRexaCalibration(), copy, destination, memento);
            break;
        }
        case AllIteratorC::IT_RexaCorrection: {
            d_RefC<RexaCorrectionC> copy;
            created += importRexaCorrection(items.getCurrentRexaCorrection(), copy, destination, memento);
            break;
        }
        case AllIteratorC::IT_RexaMeasurement: {
            const d_RefC<RexaMeasurementC> measurement = items.getCurrentRexaMeasurement();
            if (isMapped(memento, measurement)) {
                // Leaves the switch, not the loop, so the next item follows.
                break;
            }
            const RexaMeasurementC& original = *measurement.operator->();
            d_RefC<RexaInstrumentSetupC> setup;
            // Everything the measurement refers to is imported before the measurement is created.
            // Each of these calls may checkpoint, and a copy made earlier would be stored with its
            // references still missing. Parts that were items themselves are mapped by now and add
            // 0.
            created += importRexaInstrumentSetup(original.getRexaInstrumentSetup(), setup, destination, memento);
            d_RefC<RexaCalibrationC> calibration;
            created += importRexaCalibration(original.getRexaCalibration(), calibration, destination, memento);
            d_RefC<RexaCorrectionC> correction;
            created += importRexaCorrection(original.getRexaCorrection(), correction, destination, memento);
            d_RefC<TechnicalPointC> point;
            created += importTechnicalPoint(original.getResultTechPoint(), point, destination, memento);
            GenericResultC* block = nullptr;
            created += importGenericResult(original.peekMeasurementResult(), RexaMeasurementC::c_blockCapacity, block,
                                           destination, memento);
            RexaMeasurementC* copy = copyInto(destination, original);
            copy->setMeasurementResult(block);
            // Looked up only: importApplications has mapped the application before it calls this
            // method.
            copy->setApplication(mappedCopy(memento, original.getApplication()));
            copy->setRexaInstrumentSetup(setup);
            copy->setRexaCalibration(calibration);
            copy->setRexaCorrection(correction);
            copy->setResultTechPoint(point);
            ++created;
            checkpoint();
            mapTo(memento, measurement, copy);
            break;
        }
        case AllIteratorC::IT_PointResult: {
            const d_RefC<PointResultC> result = items.getCurrentPointResult();
            if (isMapped(memento, result)) {
                break;
            }
            const PointResultC& original = *result.operator->();
            d_RefC<TechnicalPointC> point;
            // Point and block come first, as for a measurement, so that the checkpoint below
            // stores the result with both in place.
            created += importTechnicalPoint(original.getTechnicalPoint(), point, destination, memento);
            GenericResultC* block = nullptr;
            created += importGenericResult(original.peekGenericPointResData(), PointResultC::c_blockCapacity, block,
                                           destination, memento);
            PointResultC* copy = copyInto(destination, original);
            copy->setApplication(mappedCopy(memento, original.getApplication()));
            copy->setTechnicalPoint(point);
            copy->setGenericPointResData(block);
            ++created;
            checkpoint();
            mapTo(memento, result, copy);
            break;
        }
        // importApplications passes false for includeFreeCodes, so this case is for callers that
        // ask for free codes.
        case AllIteratorC::IT_FreeCode: {
            const d_RefC<FreeCodeC> code = items.getCurrentFreeCode();
            if (isMapped(memento, code)) {
                break;
            }
            const FreeCodeC& original = *code.operator->();
            FreeCodeC* copy = copyInto(destination, original);
            copy->setCreatorApplication(mappedCopy(memento, original.getCreatorApplication()));
            ++created;
            checkpoint();
            mapTo(memento, code, copy);
            break;
        }
        case AllIteratorC::IT_FeatureResult: {
            const d_RefC<FeatureResultC> result = items.getCurrentFeatureResult();
            if (isMapped(memento, result)) {
                break;
            }
            const FeatureResultC& original = *result.operator->();
            d_RefC<FeatureC> feature;
            // Several results may belong to one feature; it is copied for the first and found in
            // the memento for the rest.
            created += importFeature(original.getFeature(), feature, destination, memento);
            GenericResultC* block = nullptr;
            created += importGenericResult(original.peekGenericFeatureResData(), FeatureResultC::c_blockCapacity,
                                           block, destination, memento);
            FeatureResultC* copy = copyInto(destination, original);
            copy->setApplication(mappedCopy(memento, original.getApplication()));
            copy->setFeature(feature);
            copy->setGenericFeatureResData(block);
            ++created;
            checkpoint();
            mapTo(memento, result, copy);
            break;
        }
        // Items of other types are passed over and not counted.
        default:
            break;
        }
    }
    transaction.commit();
    return created;
}

unsigned long JobC::importTransformationSet(const d_RefC<TransformationSetC>& set, d_DatabaseC* destination,
                                            JobImportMementoC& memento)
{
    // Tested before the set, so a null destination is an error even when there would be nothing to
    // copy.
    if (destination == nullptr) {
        raiseImport(20033, __LINE__);
    }
    // Returns before a transaction is begun, so there is none to end. Past this point the method
    // runs in its own transaction and the caller must have none active.
    if (set.is_null() || isMapped(memento, set)) {
        return 0;
    }
    d_TransactionC transaction;
    beginImportTransaction(transaction);
    const TransformationSetC& original = *set.operator->();
    TransformationSetC* copy = copyInto(destination, original);
    unsigned long created = 1;
    // A part the memento does not map yet is copied; either way the copy
    // takes the part's copy.
    std::vector<std::pair<d_Ref_AnyC, const d_ObjectC*>> newParts;
    // Generic because the four parts are of different classes: the reference type follows from the
    // source part, and the setter is a pointer to the matching member of the set.
    const auto part = [&](const auto& sourcePart, auto setter) {
        using RefT = std::decay_t<decltype(sourcePart)>;
        RefT counterpart = mappedCopy(memento, sourcePart);
        if (counterpart.is_null() && !sourcePart.is_null()) {
            auto* partCopy = copyInto(destination, *sourcePart.operator->());
            counterpart = RefT(partCopy);
            // Only remembered here, as the part has no stored id to map before the checkpoint
            // below.
            newParts.emplace_back(sourcePart, partCopy);
            ++created;
        }
        (copy->*setter)(counterpart);
    };
    part(original.getReferenceEllipsoid(), &TransformationSetC::setReferenceEllipsoid);
    part(original.getGeoidModel(), &TransformationSetC::setGeoidModel);
    part(original.getTESSELModel(), &TransformationSetC::setTESSELModel);
    part(original.getProjection(), &TransformationSetC::setProjection);
    // One checkpoint stores the set together with up to four new parts, after which all their ids
    // can be mapped.
    checkpoint();
    mapTo(memento, set, copy);
    for (const auto& [sourcePart, partCopy] : newParts) {
        memento.addReferenceMapping(sourcePart, d_Ref_AnyC(partCopy->get_object_id()));
    }
    d_RefC<TransformationC> transformation;
    // Transformations checkpoint on their own, so they follow once the set is stored and are set
    // on it before the commit. One variable serves all three, since importTransformation
    // overwrites it first. A transformation used in two roles is copied once and found the second
    // time.
    created += importTransformation(original.getDatumTransformation(), transformation, destination, memento);
    copy->setDatumTransformation(transformation);
    created += importTransformation(original.getLocalTransformation(), transformation, destination, memento);
    copy->setLocalTransformation(transformation);
    created += importTransformation(original.getProjectedTransformation(), transformation, destination, memento);
    copy->setProjectedTransformation(transformation);
    transaction.commit();
    // A set with a new ellipsoid and projection and one plain datum transformation with four
    // control point pairs, all else null, gives 1 + 2 + 1 + 4 = 8.
    return created;
}

unsigned long JobC::importTransformation(const d_RefC<TransformationC>& source, d_RefC<TransformationC>& out,
                                         d_DatabaseC* destination, JobImportMementoC& memento)
{
    out = mappedCopy(memento, source);
    if (source.is_null() || !out.is_null()) {
        return 0;
    }
    TransformationC& original = *source.operator->();
    TransformationC* copy = copyInto(destination, original);
    unsigned long created = 1;
    // Stored and mapped before its nested transformations and pairs are followed: the pairs need
    // its reference, and a nested transformation leading back here would find it instead of
    // copying it again.
    checkpoint();
    out = mapTo(memento, source, copy);
    // Null for other kinds of parameters and for none at all; those stay as the copy constructor
    // left them. Only hybrid parameters hold references to further transformations.
    if (const auto* hybrid = dynamic_cast<const Hybrid3dTrfParamC*>(original.getTransformationParameters())) {
        d_RefC<TransformationC> location;
        created += importTransformation(hybrid->getLocationTransformation(), location, destination, memento);
        d_RefC<TransformationC> height;
        created += importTransformation(hybrid->getHeightTransformation(), height, destination, memento);
        // A clone is changed because the original's parameters belong to the source job and must
        // keep their references. It stays owned here and is freed at the end of this block.
        const std::unique_ptr<Hybrid3dTrfParamC> parameters(static_cast<Hybrid3dTrfParamC*>(hybrid->clone()));
        parameters->setLocationTransformation(location);
        parameters->setHeightTransformation(height);
        copy->setTransformationParameters(parameters.get());
    }
    d_IteratorC<d_RefC<ControlPointPairC>> pairs;
    // Pairs are reached through the transformation they belong to, so they come over with it and
    // not in a step of their own.
    original.getControlPointPairSet()->setupIterator(nullptr, pairs);
    for (; pairs.not_done(); pairs.advance()) {
        const d_RefC<ControlPointPairC> pair = pairs.get_element();
        if (isMapped(memento, pair)) {
            continue;
        }
        ControlPointPairC* pairCopy = copyInto(destination, *pair.operator->());
        // The copy constructor left this reference null; without it the pair would not belong to
        // the new transformation's set.
        pairCopy->setTransformation(out);
        ++created;
        checkpoint();
        mapTo(memento, pair, pairCopy);
    }
    return created;
}

}  // namespace ODM
