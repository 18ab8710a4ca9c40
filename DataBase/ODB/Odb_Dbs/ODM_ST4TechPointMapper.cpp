#include "ODB/Odb_Dbs/ODM_ST4TechPointMapper.h"

namespace ODM {

void ST4TechPointMapperC::mapCoordinateSystem(const PositionC& position, std::uint8_t* crs)
{
    const CoordinateReferenceSystemC& system = position.getCRS();
    crs[0] = static_cast<std::uint8_t>(system.getDatumKind());
    crs[1] = static_cast<std::uint8_t>(system.getSystemKind());
    crs[2] = static_cast<std::uint8_t>(system.getHeightKind());
}

CoordinateReferenceSystemC ST4TechPointMapperC::unpackCoordinateSystem(const std::uint8_t* crs)
{
    return CoordinateReferenceSystemC(CoordinateReferenceSystemC::CoordSystemKindT(crs[1]),
                                      CoordinateReferenceSystemC::GeodeticDatumKindT(crs[0]),
                                      CoordinateReferenceSystemC::HeightKindT(crs[2]));
}

void ST4TechPointMapperC::mapGeoidBlock(const PositionC& position, const ST4CoordinateBlockT& block)
{
    const CoordinatePointC& coords = position.getCoords();
    block.ord1 = coords.getOrd1();
    block.ord2 = coords.getOrd2();
    block.ord3 = coords.getOrd3();
    const UndulationMementoC& undulation = position.getUndulationMemento();
    block.undulation = undulation.getUndulation();
    block.undulationDatum = static_cast<std::uint8_t>(undulation.getGeodeticDatum());
}

void ST4TechPointMapperC::mapParameterBlockBack(const ST4CoordinateBlockT& block, CoordinatePointC& point)
{
    point = CoordinatePointC(block.ord1, block.ord2, block.ord3);
}

void ST4TechPointMapperC::mapTransformationBlock(const PositionC& position, const ST4QualityBlockT& block)
{
    const CoordinateQualityC& quality = position.getQuality();
    const QMatrixC& q = quality.getQMatrix();
    block.flags = static_cast<std::uint8_t>(quality.getStatus());
    block.values[0] = quality.getMeanError();
    block.values[1] = q.getElem11();
    block.values[2] = q.getElem12();
    block.values[3] = q.getElem13();
    block.values[4] = q.getElem22();
    block.values[5] = q.getElem23();
    block.values[6] = q.getElem33();
}

void ST4TechPointMapperC::mapTransformationBlockBack(const ST4QualityBlockT& block, QMatrixC& qMatrix,
                                                     float& meanError, std::uint8_t& flags)
{
    flags = block.flags;
    meanError = block.values[0];
    qMatrix.setElem11(block.values[1]);
    qMatrix.setElem12(block.values[2]);
    qMatrix.setElem13(block.values[3]);
    qMatrix.setElem22(block.values[4]);
    qMatrix.setElem23(block.values[5]);
    qMatrix.setElem33(block.values[6]);
}

}  // namespace ODM
