#pragma once
// The class mapper of technical points. A point is one coordinate record
// keyed by its unique id; it is read back from the point view, the point
// info of its point id joined with the coordinate record:
//
//   coordinate record   unique id, abstract point and creator application
//                       (unique ids, 0 for none), raw-data record number,
//                       status, undulation-valid flag (2), coordinate
//                       class, sub-class, averaging flags (their low byte),
//                       both coordinate sources, instrument group,
//                       reference system, time stamp, coordinate block,
//                       quality block, and the generic result as the
//                       record's variable-length part
//
// A point whose abstract point is new and parked with the storage is
// written with it as one combined record: the abstract point gives its own
// reserved key back and takes the point's before the point names it, so the
// point (and the undo log) hold the key the record has. A point with GNSS data not yet
// written hands them to the record layer with its position; its container
// then takes the number of the raw-data record. An update of a point whose
// status has bit 0 set deletes its coordinate record.
//
// Moved points (ODM_ST4PointMappers.h): when a stored point leaves the
// abstract point it was stored with, the record layer gives that abstract
// point a record (and key) of its own; the update finds it again by its
// point id and keeps the old key -> new key with the storage, and every
// later insert and update of a point that still names the old key stores
// the new one.
//
// How a position is packed into the records that hold one (the point
// coordinate record, and each point of a control point pair record):
//   reference system  three bytes: datum kind, system kind, height kind
//   coordinate block  the three ordinates (doubles), the undulation (float)
//                     and the undulation's datum kind (byte)
//   quality block     the quality flags (byte), the mean error and the six
//                     Q matrix elements 11, 12, 13, 22, 23, 33 (floats)
//
// Each kind, class and flag word keeps its low byte. The blocks are views
// on the fields of a record, which lie apart in the record structs.
#include "ODB/Odb_Dbs/ODM_ST4PointCoordIterator.h"
#include "ODB/Odb_Dbs/ODM_ST4PointMappers.h"
#include "ODB/Odb_Dbs/ODM_ST4RecordMapper.h"
#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"

#include "ODM_Position.h"

#include <cstdint>
#include <memory>
#include <type_traits>

namespace ODM {

// A field of a block of a record: a plain reference in a block written, a
// const one in a block only read (`Read`), so that a stored record is read
// where it lies.
template <bool Read, class T>
using ST4BlockFieldT = std::conditional_t<Read, const T&, T&>;

// The coordinate block of a position in a record.
template <bool Read = false>
struct ST4CoordinateBlockT {
    ST4BlockFieldT<Read, double> ord1;
    ST4BlockFieldT<Read, double> ord2;
    ST4BlockFieldT<Read, double> ord3;
    ST4BlockFieldT<Read, float> undulation;
    ST4BlockFieldT<Read, std::uint8_t> undulationDatum;
};

// The quality block of a position in a record: the flags, then the mean
// error and the Q matrix.
template <bool Read = false>
struct ST4QualityBlockT {
    ST4BlockFieldT<Read, std::uint8_t> flags;
    ST4BlockFieldT<Read, float[7]> values;
};

class ST4TechPointMapperC : public ST4MapperBaseT<ST4TechPointMapperI> {
public:
    using ObjectT = TechnicalPointC;
    using RecordT = ST4_PNTCOORD;
    using TraitsT = ST4PointCoordRecordTraitsT;
    // The part objectToRecord allocated; the record points into it.
    struct BlobsT {
        std::unique_ptr<std::uint8_t[]> data;
    };
    static constexpr DomainClassIDEnumT c_classId = DCI_TechnicalPoint;
    static constexpr ST4_KEYTYPE c_primaryKey = ST4_KEY_POINT_NUMBER;
    static constexpr const char* c_source = "DataBase/ODB/Odb_Dbs/ODM_ST4TechPointMapper";
    static constexpr const char* c_iteratorImplName = "ST4TechPointIteratorImplC";
    static constexpr const char* c_extentName = "ST4TechPointExtentImplC";

    explicit ST4TechPointMapperC(ST4StorageC& storage) : ST4MapperBaseT(storage, c_classId) {}

    // Writes the point, with its parked abstract point as one combined
    // record (40001 when the record layer refuses).
    void insert(d_ObjectC* object) override;
    // Rewrites the point, or deletes its record when its status has bit 0
    // set (40002); keeps the new key of the abstract point a moved point
    // left (30002 when it is not found).
    void update(d_ObjectC* object) override;
    // Deletes the coordinate record (40003).
    long remove(const ObjectIdC& id) override;
    // From the cache (a point view or a coordinate record) or the record
    // layer, with the point filter switched off; 20005 for a cached image
    // of another size, 30002 when there is no record.
    [[nodiscard]] d_ObjectC* read(const ObjectIdC& id) override;
    [[nodiscard]] ExtentImplI* createExtentImpl() override;
    // The table of every row of the point view on standard output
    // (nothing without an open job).
    void printDBG() override;
    void writeDone() override { m_combined = false; }
    [[nodiscard]] bool wroteCombinedRecord() const override { return m_combined; }
    // 20003 for a null point; the objects keep their ids.
    void insertCombined(d_ObjectC* abstractPoint, d_ObjectC* technicalPoint) override;

    // The coordinate record of the point (zeroed first; its references
    // synchronised first).
    static void coordinateToRecord(TechnicalPointC& point, ST4_COORD& record, BlobsT& blobs);
    // The search record of the point: its coordinate record and, when its
    // abstract point is loaded, that point's id.
    static void objectToRecord(TechnicalPointC& point, ST4_PNTCOORD& record, BlobsT& blobs);
    // A new technical point (owned by the caller, clean) of `id`, from its
    // coordinate record.
    [[nodiscard]] std::unique_ptr<TechnicalPointC> recordToObject(const ST4_COORD& record, const ObjectIdC& id);
    [[nodiscard]] static short switchFilterOff(short handle) { return ST4_SetPntFilterActive(handle, 0); }
    // The technical point: 20003 for null, 20005 for another class.
    [[nodiscard]] static TechnicalPointC& asObject(d_ObjectC* object)
    {
        return objectOfClass<TechnicalPointC>(object, c_source, __LINE__);
    }

    // The position's reference system into `crs` (three bytes).
    static void mapCoordinateSystem(const PositionC& position, std::uint8_t* crs);
    // The reference system of three packed bytes.
    [[nodiscard]] static CoordinateReferenceSystemC unpackCoordinateSystem(const std::uint8_t* crs);
    // The position's ordinates and undulation memento into the block.
    static void mapGeoidBlock(const PositionC& position, const ST4CoordinateBlockT<>& block);
    // The block's three ordinates into `point`.
    static void mapParameterBlockBack(const ST4CoordinateBlockT<true>& block, CoordinatePointC& point);
    // The position's quality into the block.
    static void mapTransformationBlock(const PositionC& position, const ST4QualityBlockT<>& block);
    // The block's quality: Q matrix, mean error and flags.
    static void mapTransformationBlockBack(const ST4QualityBlockT<true>& block, QMatrixC& qMatrix, float& meanError,
                                           std::uint8_t& flags);

private:
    // The combined record of a new abstract point and its first point: the
    // point info of the one, the coordinate of the other, one key for both
    // (the point's).
    void combinedRecord(d_ObjectC* abstractPoint, TechnicalPointC& point, ST4_PNTCOORD& record, BlobsT& blobs) const;
    // The abstract point of `point` when it is parked with the storage
    // (taken off the list), else null.
    [[nodiscard]] d_ObjectC* takePendingAbstractPoint(TechnicalPointC& point);
    // Replaces an abstract point key the storage has renumbered, in the
    // record and in the point.
    void applyRenumbering(TechnicalPointC& point, ST4_COORD& record);
    // Keeps the key the abstract point `previous` (id `pointId`) has now.
    void noteRenumbering(const d_Ref_AnyC& previous, const char* pointId);

    bool m_combined = false;
};

}  // namespace ODM
