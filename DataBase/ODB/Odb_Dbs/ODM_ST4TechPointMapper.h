#pragma once
// How a position is packed into the records that hold one (the point
// coordinate record, and each point of a control point pair record):
//
//   reference system  three bytes: datum kind, system kind, height kind
//   coordinate block  the three ordinates (doubles), the undulation (float)
//                     and the undulation's datum kind (byte)
//   quality block     the quality flags (byte), the mean error and the six
//                     Q matrix elements 11, 12, 13, 22, 23, 33 (floats)
//
// Each kind, class and flag word keeps its low byte. The blocks are views
// on the fields of a record, which lie apart in the record structs.
#include "ODM_Position.h"

#include <cstdint>

namespace ODM {

// The coordinate block of a position in a record.
struct ST4CoordinateBlockT {
    double& ord1;
    double& ord2;
    double& ord3;
    float& undulation;
    std::uint8_t& undulationDatum;
};

// The quality block of a position in a record: the flags, then the mean
// error and the Q matrix.
struct ST4QualityBlockT {
    std::uint8_t& flags;
    float (&values)[7];
};

class ST4TechPointMapperC {
public:
    // The position's reference system into `crs` (three bytes).
    static void mapCoordinateSystem(const PositionC& position, std::uint8_t* crs);
    // The reference system of three packed bytes.
    [[nodiscard]] static CoordinateReferenceSystemC unpackCoordinateSystem(const std::uint8_t* crs);
    // The position's ordinates and undulation memento into the block.
    static void mapGeoidBlock(const PositionC& position, const ST4CoordinateBlockT& block);
    // The block's three ordinates into `point`.
    static void mapParameterBlockBack(const ST4CoordinateBlockT& block, CoordinatePointC& point);
    // The position's quality into the block.
    static void mapTransformationBlock(const PositionC& position, const ST4QualityBlockT& block);
    // The block's quality: Q matrix, mean error and flags.
    static void mapTransformationBlockBack(const ST4QualityBlockT& block, QMatrixC& qMatrix, float& meanError,
                                           std::uint8_t& flags);
};

}  // namespace ODM
