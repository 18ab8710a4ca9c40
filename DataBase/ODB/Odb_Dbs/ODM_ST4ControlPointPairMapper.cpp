/*
 * Converts control point pairs to and from records. Source and destination points have the same
 * layout under different field names, so each is reached through a block of references and one
 * pair of conversion functions serves both. Coordinates, quality and reference system go through
 * the technical point mapper, which works on a position; a temporary position is therefore filled
 * from each point when writing. The transformation is stored as its unique id and the residual as
 * three plain ordinates.
 */
#include "ODB/Odb_Dbs/ODM_ST4ControlPointPairMapper.h"

#include "ODB/Odb_Dbs/ODM_ST4ControlPointPairExtentImpl.h"
#include "ODB/Odb_Dbs/ODM_ST4TechPointMapper.h"
#include "ODB/Odb_Dbs/ODM_ST4TextField.h"
#include "ODB/Odb_Ool/ODM_Transformation.h"

#include <cstdio>
#include <string>

namespace ODM {

namespace {

// Three UTF-8 bytes for each UTF-16 unit: the 48 bytes allow 16 units, and the 49-byte field
// leaves one for the terminator.
constexpr unsigned int kControlPointIdBytes = 3 * TransformationControlPointC::MAX_POINT_ID_SIZE;

const ST4StorageC::MapperEntryT<ST4ControlPointPairMapperC> kControlPointPairMapperEntry(DCI_ControlPointPair);

}  // namespace

ST4ControlPointPairMapperC::ControlPointBlockT ST4ControlPointPairMapperC::sourceBlock(ST4_TRF_CONTROL& record)
{
    // The block refers to the record's own fields, so writing to it changes the record, and it
    // must not outlive the record. The initialisers follow the member order of ControlPointBlockT;
    // the destination block has to keep the same order.
    return {record.szSrcPointId, record.aucSrcAttr, record.adSrcXYZ,         record.fSrcValue,
            record.ucSrcAttr5,   record.ucSrcAttr6, record.afSrcCofactors};
}

ST4ControlPointPairMapperC::ControlPointBlockT ST4ControlPointPairMapperC::destinationBlock(ST4_TRF_CONTROL& record)
{
    return {record.szDstPointId, record.aucDstAttr, record.adDstXYZ,         record.fDstValue,
            record.ucDstAttr5,   record.ucDstAttr6, record.afDstCofactors};
}

ExtentImplI* ST4ControlPointPairMapperC::createExtentImpl()
{
    ObjectLayerLockC lock(NamedMutexC::getStorageMutex());
    return new ST4ControlPointPairExtentImplC(m_storage.getProjectHandle(), m_storage.getDatabaseRef());
}

void ST4ControlPointPairMapperC::objectToRecord(ControlPointPairC& pair, ST4_TRF_CONTROL& record, BlobsT& /*blobs*/)
{
    // Zeroed before the blocks are taken, as they write straight into this record.
    record = ST4_TRF_CONTROL{};
    record.ulRecId = pair.get_unique_id();
    // Has to run before the transformation's id is read on the next line.
    pair.sync_references();
    record.ulTrfNum = pair.getTransformation().get_object_id().get_unique_id();
    record.ucFlags = static_cast<std::uint8_t>(pair.getStatus());
    controlPointToBlock(pair.getSourcePoint(), sourceBlock(record));
    controlPointToBlock(pair.getDestinationPoint(), destinationBlock(record));
    // Only the destination residual is stored; the record has no place for one at the source
    // point.
    const CoordinatePointC residual = pair.getDestinationResidual();
    record.adResidXYZ[0] = residual.getOrd1();
    record.adResidXYZ[1] = residual.getOrd2();
    record.adResidXYZ[2] = residual.getOrd3();
}

void ST4ControlPointPairMapperC::controlPointToBlock(const TransformationControlPointC& point,
                                                     const ControlPointBlockT& block)
{
    putUtf8Field(WStringC<TransformationControlPointC::MAX_POINT_ID_SIZE>(point.getPointId()), block.pointId,
                 kControlPointIdBytes, c_source, __LINE__);
    // A scratch position that lends the point's data to the technical point mapper. No undulation
    // is set on it, so the block receives the default one.
    PositionC position;
    position.setCRS(point.getCoordinateReferenceSystem());
    position.setCoords(point.getCoordinatePoint());
    position.setQuality(point.getCoordinateQuality());
    ST4TechPointMapperC::mapCoordinateSystem(position, block.attributes);
    // The first three attribute bytes describe the reference system; the coordinate class has the
    // fourth to itself.
    block.attributes[3] = static_cast<std::uint8_t>(point.getCoordinateClass());
    ST4TechPointMapperC::mapGeoidBlock(position, {block.ordinates[0], block.ordinates[1], block.ordinates[2],
                                                  block.undulation, block.undulationDatum});
    ST4TechPointMapperC::mapTransformationBlock(position, {block.qualityFlags, block.quality});
}

std::unique_ptr<ControlPointPairC> ST4ControlPointPairMapperC::recordToObject(const ST4_TRF_CONTROL& record,
                                                                              const ObjectIdC& id)
{
    // The blocks are views on a record of their own.
    ST4_TRF_CONTROL fields = record;
    const d_RefC<TransformationC> transformation(
        ObjectIdC(m_storage.getDatabaseRef(), DCI_Transformation, fields.ulTrfNum));
    TransformationControlPointC source;
    TransformationControlPointC destination;
    // Each block fills its own point; swapping the two would reverse the direction of the pair
    // without any error.
    blockToControlPoint(sourceBlock(fields), source);
    blockToControlPoint(destinationBlock(fields), destination);
    const CoordinatePointC residual(fields.adResidXYZ[0], fields.adResidXYZ[1], fields.adResidXYZ[2]);
    return std::make_unique<ControlPointPairC>(id, transformation, fields.ucFlags, source, destination, residual);
}

void ST4ControlPointPairMapperC::blockToControlPoint(const ControlPointBlockT& block, TransformationControlPointC& point)
{
    // The parameter block is read into bare coordinates, which is why the stored undulation does
    // not reach the point.
    CoordinatePointC coordinates;
    ST4TechPointMapperC::mapParameterBlockBack(
        {block.ordinates[0], block.ordinates[1], block.ordinates[2], block.undulation, block.undulationDatum},
        coordinates);
    // Mean error, matrix and flags are unpacked separately and joined again in the quality object
    // set at the end.
    QMatrixC qMatrix;
    float meanError = 0.0f;
    std::uint8_t flags = 0;
    ST4TechPointMapperC::mapTransformationBlockBack({block.qualityFlags, block.quality}, qMatrix, meanError, flags);
    // The member is a reference to an array, so sizeof gives the full 49 bytes and not the size of
    // a pointer.
    const auto pointId = getUtf8Field<TransformationControlPointC::MAX_POINT_ID_SIZE>(
        block.pointId, sizeof block.pointId, c_source, __LINE__);
    point.setPointId(pointId.wcstr());
    point.setCoordinateClass(TransformationControlPointC::CoordinateClassEnumT(block.attributes[3]));
    // Takes the whole attribute array, though its fourth byte is the coordinate class read just
    // above.
    point.setCoordinateReferenceSystem(ST4TechPointMapperC::unpackCoordinateSystem(block.attributes));
    point.setCoordinatePoint(coordinates);
    point.setCoordinateQuality(CoordinateQualityC(meanError, qMatrix, flags));
}

void ST4ControlPointPairMapperC::printDBG()
{
    printRecords(
        ">>>>>> STORED TRF_CONTROLs >>>>>\n\n"
        "Rec-ID | ulTrfNum | Flags | Source-Point-ID | Dest-Point-ID  | ResidX | ResidY | ResidZ \n",
        [](const ST4_TRF_CONTROL& record) {
            // Bit 1 prints H and bit 0 prints P: flags of 3 show as ..HP, 2 as ..H. and 1 as ...P.
            // The point ids are cut to 16 bytes to keep the columns aligned, so a longer id
            // appears shortened here only.
            std::printf("%6lu | %8lu   | ..%c%c  | %16.16s| %16.16s| %6.6f | %6.6f | %6.6f \n",
                        static_cast<unsigned long>(record.ulRecId), static_cast<unsigned long>(record.ulTrfNum),
                        (record.ucFlags & 0x02u) != 0 ? 'H' : '.', (record.ucFlags & 0x01u) != 0 ? 'P' : '.',
                        record.szSrcPointId, record.szDstPointId, record.adResidXYZ[0], record.adResidXYZ[1],
                        record.adResidXYZ[2]);
        },
        88);
}

}  // namespace ODM
