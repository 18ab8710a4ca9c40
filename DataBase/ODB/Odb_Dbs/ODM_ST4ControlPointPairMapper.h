#pragma once
// The class mapper of control point pairs: one pair record each, keyed by
// the pair's unique id; the transformation as the unique id it refers to,
// the status byte, the source and the destination point, and the residual
// at the destination point. Each point is a point id (UTF-8 of at most 48
// bytes), the reference system and coordinate class bytes, and the
// coordinate and quality blocks of a position (ODM_ST4TechPointMapper.h);
// the blocks' undulation is that of a default position and is not read
// back.
//
// Pairs also live in the global transformation set of the work directory
// (project handle 0), which is read after making the storage's work
// directory current.
#include "ODB/Odb_Dbs/ODM_ST4ControlPointPairIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4RecordMapper.h"
#include "ODB/Odb_Ool/ODM_ControlPointPair.h"

#include <cstdint>
#include <memory>

namespace ODM {

class ST4ControlPointPairMapperC : public ST4RecordMapperT<ST4ControlPointPairMapperC, ST4_TRF_CONTROL> {
public:
    using ObjectT = ControlPointPairC;
    using RecordT = ST4_TRF_CONTROL;
    using TraitsT = ST4ControlPointPairRecordTraitsT;
    // A pair record holds no parts.
    struct BlobsT {};
    static constexpr DomainClassIDEnumT c_classId = DCI_ControlPointPair;
    static constexpr ST4_KEYTYPE c_primaryKey = ST4_KEY_TRFCONTROL_NUMBER;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4ControlPointPairMapper";
    static constexpr const char* c_iteratorImplName = "ST4ControlPointPairIteratorImplC";
    static constexpr const char* c_extentName = "ST4ControlPointPairExtentImplC";

    // The fields of one point of a pair record.
    struct ControlPointBlockT {
        char (&pointId)[49];
        // Datum, system and height kind, then the coordinate class.
        std::uint8_t (&attributes)[4];
        double (&ordinates)[3];
        float& undulation;
        std::uint8_t& undulationDatum;
        std::uint8_t& qualityFlags;
        float (&quality)[7];
    };
    [[nodiscard]] static ControlPointBlockT sourceBlock(ST4_TRF_CONTROL& record);
    [[nodiscard]] static ControlPointBlockT destinationBlock(ST4_TRF_CONTROL& record);

    explicit ST4ControlPointPairMapperC(ST4StorageC& storage) : ST4RecordMapperT(storage, c_classId) {}

    [[nodiscard]] ExtentImplI* createExtentImpl() override;
    void printDBG() override;

    // Fills `record` (zeroed first) from the pair, whose transformation
    // reference is synchronised first; 20027 for a point id over 48 bytes.
    static void objectToRecord(ControlPointPairC& pair, ST4_TRF_CONTROL& record, BlobsT& blobs);
    // A new pair (owned by the caller, clean) of `id` from a record.
    [[nodiscard]] std::unique_ptr<ControlPointPairC> recordToObject(const ST4_TRF_CONTROL& record,
                                                                    const ObjectIdC& id);
    static void controlPointToBlock(const TransformationControlPointC& point, const ControlPointBlockT& block);
    static void blockToControlPoint(const ControlPointBlockT& block, TransformationControlPointC& point);
};

}  // namespace ODM
