/*
 * Converts feature relations to and from their storage records, creates their extent and prints
 * the stored records. A relation is stored as plain numbers: its own id, the ids of parent and
 * child, the child's sequence number and the role flags, plus the serialized generic result block.
 * Reading turns the two ids back into references and passes the rebuilt block to the new relation.
 * Both directions must treat the same fields alike.
 */
#include "ODB/Odb_Dbs/ODM_ST4FeatureRelationMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4FeatureRelationExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4RecordBlob.h"
#include "ODB/Odb_Ool/ODM_Feature.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"

#include <cstdio>
#include <iterator>

namespace ODM {

namespace {

// Constructed during static initialisation, this otherwise unused object ties the mapper class to
// DCI_FeatureRelation.
const ST4StorageC::MapperEntryT<ST4FeatureRelationMapperC> kFeatureRelationMapperEntry(DCI_FeatureRelation);

// The role flags printDBG shows, with their letters.
constexpr struct {
    // The order here is the column order of the printed roles, and printDBG's format has exactly
    // one %c for each of the six entries.
    std::uint32_t bit;
    char letter;
} kRoleLetters[] = {{0x1, 'K'}, {0x2, 'B'}, {0x4, 'C'}, {0x8, 'X'}, {0x10, 'U'}, {0x20, 'F'}};

}  // namespace

ExtentImplI* ST4FeatureRelationMapperC::createExtentImpl()
{
    // Covers both the reads from m_storage and the construction of the extent, as the lock ends
    // only on return.
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return new ST4FeatureRelationExtentImplC(m_storage.getProjectHandle(), m_storage.getDatabaseRef());
}

void ST4FeatureRelationMapperC::objectToRecord(FeatureRelationC& relation, ST4_FEATURERELATION& record,
                                               BlobsT& blobs)
{
    // Has to precede the reads of the parent and child ids, which are taken from the references.
    relation.sync_references();
    record = ST4_FEATURERELATION{};
    record.ulRelNum = relation.get_unique_id();
    record.ulParentNum = relation.getParentFeature().get_object_id().get_unique_id();
    record.ulChildNum = relation.getChildFeature().get_object_id().get_unique_id();
    // Together with ulParentNum this forms the parent index key, so it decides the place of the
    // child among its siblings.
    record.ulChildSeq = relation.getChildSequenceNumber();
    record.ulRoles = relation.getRolesOfChildFlag();
    blobs.block = blockToBlob(relation.peekGenericResult(), record.usBlobLen);
    // The record does not own these bytes: blobs must outlive each use of the record.
    record.pBlob = blobs.block.get();
}

std::unique_ptr<FeatureRelationC> ST4FeatureRelationMapperC::recordToObject(const ST4_FEATURERELATION& record,
                                                                            const ObjectIdC& id)
{
    const DatabaseRefC database = m_storage.getDatabaseRef();
    std::unique_ptr<GenericResultC> block =
        blobToBlock(record.pBlob, record.usBlobLen, database, FeatureRelationC::c_blockCapacity);
    // Parent and child are set up from their stored ids without loading either feature's record
    // here.
    const d_RefC<FeatureC> parent(ObjectIdC(database, DCI_Feature, record.ulParentNum));
    const d_RefC<FeatureC> child(ObjectIdC(database, DCI_Feature, record.ulChildNum));
    // The relation takes the block over as it is made.
    return std::make_unique<FeatureRelationC>(id, parent, child, record.ulChildSeq, block.release(), record.ulRoles);
}

void ST4FeatureRelationMapperC::printDBG()
{
    printRecords(">>>>>> STORED FEATURE_RELATIONs >>>>>\n\n"
                 "FeatNr | PareNr | ChldNr  | ChldSq | Roles  \n",
                 [](const ST4_FEATURERELATION& record) {
                     char roles[std::size(kRoleLetters)];
                     for (std::size_t i = 0; i < std::size(kRoleLetters); ++i) {
                         // Role flags 0x5 print as K.C... because 0x1 and 0x4 are set and the
                         // other four bits are clear.
                         roles[i] = (record.ulRoles & kRoleLetters[i].bit) != 0 ? kRoleLetters[i].letter : '.';
                     }
                     std::printf("  %2lu   |  %2lu   |  %2lu   |  %2lu   | %c%c%c%c%c%c \n",
                                 static_cast<unsigned long>(record.ulRelNum),
                                 static_cast<unsigned long>(record.ulParentNum),
                                 static_cast<unsigned long>(record.ulChildNum),
                                 static_cast<unsigned long>(record.ulChildSeq), roles[0], roles[1], roles[2],
                                 roles[3], roles[4], roles[5]);
                 });
}

}  // namespace ODM
