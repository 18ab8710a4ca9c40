/*
 * Gives callers value types for a coordinate with its reference system, accuracy and undulation,
 * and for a rectangle given by two corners. Each class is a handle built on API::HandleT and
 * paired with the ODM class of the same name. A position is assembled from the bottom up: a
 * QMatrixC goes into a CoordinateQualityC, which joins a reference system, a point and an
 * undulation memento in a PositionC. A rectangle reuses the reference system and point types.
 */
#pragma once
// Position handles: coordinate reference system, point, cofactor matrix,
// quality, undulation memento, position and rectangle. Sub-value getters of a
// position or rectangle return the embedded value's own handle, through which
// the enclosing value changes in place; that handle lives as long as the
// enclosing value.

#include "API_Base.h"

#include <cstdint>

namespace ODM {
// Forward declarations are enough because the ODM types serve here only as template arguments of
// HandleT, so code that includes this header does not need their definitions.
class CoordinateReferenceSystemC;
class CoordinatePointC;
class QMatrixC;
class CoordinateQualityC;
class UndulationMementoC;
class PositionC;
class RectangleC;
} // namespace ODM

namespace SDI {

class CoordinateReferenceSystemC : public API::HandleT<CoordinateReferenceSystemC, ODM::CoordinateReferenceSystemC> {
public:
    // 1 cartesian, 2 ellipsoidal, 3 grid, 4 height only.
    enum CoordSystemKindT : int32_t {};
    // 0 WGS84, 1 local.
    enum GeodeticDatumKindT : int32_t {};
    // 0 no height; other values name the kind of height carried.
    enum HeightKindT : int32_t {};

    using HandleT::HandleT;
    // The three kinds are distinct enum types without enumerators, so a plain number needs an
    // explicit cast (3 cast to CoordSystemKindT is a grid), and kinds passed in the wrong order do
    // not compile.
    CoordinateReferenceSystemC(CoordSystemKindT system, GeodeticDatumKindT datum, HeightKindT height);

    CoordSystemKindT GetSystemKind() const;
    void SetSystemKind(CoordSystemKindT v);
    GeodeticDatumKindT GetDatumKind() const;
    void SetDatumKind(GeodeticDatumKindT v);
    HeightKindT GetHeightKind() const;
    void SetHeightKind(HeightKindT v);
    bool IsEqual(const CoordinateReferenceSystemC& other) const;
};

// The point has no reference system of its own. What its three ordinates mean depends on the
// CoordinateReferenceSystemC stored beside it in a position or rectangle, so keep the two together
// when passing points around.
class CoordinatePointC : public API::HandleT<CoordinatePointC, ODM::CoordinatePointC> {
public:
    using HandleT::HandleT;
    CoordinatePointC(double ord1, double ord2, double ord3);

    double GetOrd1() const;
    void SetOrd1(double v);
    double GetOrd2() const;
    void SetOrd2(double v);
    double GetOrd3() const;
    void SetOrd3(double v);
    bool IsEqual(const CoordinatePointC& other) const;
};

class QMatrixC : public API::HandleT<QMatrixC, ODM::QMatrixC> {
public:
    using HandleT::HandleT;
    // Six elements describe the whole 3x3 matrix because a cofactor matrix is symmetric. They are
    // the upper triangle row by row, so element 21 is read as GetElem12. The parameters are all
    // float, so the compiler cannot catch a wrong order.
    QMatrixC(float e11, float e12, float e13, float e22, float e23, float e33);

    float GetElem11() const;
    void SetElem11(float v);
    float GetElem12() const;
    void SetElem12(float v);
    float GetElem13() const;
    void SetElem13(float v);
    float GetElem22() const;
    void SetElem22(float v);
    float GetElem23() const;
    void SetElem23(float v);
    float GetElem33() const;
    void SetElem33(float v);
    bool IsEqual(const QMatrixC& other) const;
};

class CoordinateQualityC : public API::HandleT<CoordinateQualityC, ODM::CoordinateQualityC> {
public:
    using HandleT::HandleT;
    // The status keeps its low 8 bits.
    CoordinateQualityC(float meanError, const QMatrixC& q, unsigned long status);

    float GetMeanError() const;
    void SetMeanError(float v);
    // Returns a handle by value, whereas the sub-value getters of PositionC return references. To
    // change the matrix of a quality, hand the changed one back through SetQMatrix.
    QMatrixC GetQMatrix() const;
    void SetQMatrix(const QMatrixC& q);
    unsigned long GetStatus() const;
    void SetStatus(unsigned long v);
    bool IsEqual(const CoordinateQualityC& other) const;
};

class UndulationMementoC : public API::HandleT<UndulationMementoC, ODM::UndulationMementoC> {
public:
    using HandleT::HandleT;
    // Undulation, datum and validity are given together, since the class declares no setters for
    // them. To change one, build a new memento and pass it to PositionC::SetUndulationMemento.
    UndulationMementoC(float undulation, CoordinateReferenceSystemC::GeodeticDatumKindT datum, bool valid);

    float GetUndulation() const;
    CoordinateReferenceSystemC::GeodeticDatumKindT GetGeodeticDatum() const;
    bool IsValid() const;
    bool IsEqual(const UndulationMementoC& other) const;
};

class PositionC : public API::HandleT<PositionC, ODM::PositionC> {
public:
    enum CoordinateClassEnumT : int32_t {};
    enum CoordinateSubClassEnumT : int32_t {};
    enum InstrumentGroupKindT : int32_t {};
    enum CoordinateSourceEnumT : int32_t {};

    using HandleT::HandleT;
    // Coordinate class 50, the other classification values 0.
    PositionC(const CoordinateReferenceSystemC& crs, const CoordinatePointC& coords, const CoordinateQualityC& quality,
              const UndulationMementoC& undulation);
    // Class, group and subclass have different enum types, so mixing them up does not compile. The
    // last two arguments share CoordinateSourceEnumT, so swapping position and height source goes
    // unnoticed.
    PositionC(const CoordinateReferenceSystemC& crs, const CoordinatePointC& coords, const CoordinateQualityC& quality,
              const UndulationMementoC& undulation, CoordinateClassEnumT coordClass, InstrumentGroupKindT group,
              CoordinateSubClassEnumT subClass, CoordinateSourceEnumT sourcePos, CoordinateSourceEnumT sourceHgt);

    // The getter is const but yields a non-const reference, so a const PositionC does not protect
    // its parts from change.
    CoordinateReferenceSystemC& GetCRS() const;
    CoordinatePointC& GetCoords() const;
    CoordinateQualityC& GetQuality() const;
    UndulationMementoC& GetUndulationMemento() const;
    void SetCRS(const CoordinateReferenceSystemC& v);
    void SetCoords(const CoordinatePointC& v);
    void SetQuality(const CoordinateQualityC& v);
    void SetUndulationMemento(const UndulationMementoC& v);

    CoordinateClassEnumT GetCoordinateClass() const;
    void SetCoordinateClass(CoordinateClassEnumT v);
    CoordinateSubClassEnumT GetCoordinateSubClass() const;
    void SetCoordinateSubClass(CoordinateSubClassEnumT v);
    InstrumentGroupKindT GetInstrumentGroup() const;
    void SetInstrumentGroup(InstrumentGroupKindT v);
    CoordinateSourceEnumT GetCoordinateSourcePos() const;
    void SetCoordinateSourcePos(CoordinateSourceEnumT v);
    CoordinateSourceEnumT GetCoordinateSourceHgt() const;
    void SetCoordinateSourceHgt(CoordinateSourceEnumT v);

    unsigned short GetNumOfDimensions() const;
    // The result comes back through cq and the bool is separate from it, so test the bool before
    // using cq.
    bool CalculateCQ(unsigned short type, float& cq) const;
    bool CalculateCQ_1D(unsigned short type, float& cq) const;
    bool IsEqual(const PositionC& other) const;
};

class RectangleC : public API::HandleT<RectangleC, ODM::RectangleC> {
public:
    using HandleT::HandleT;
    // One reference system serves both corners, so give the two points in the same system.
    RectangleC(const CoordinateReferenceSystemC& crs, const CoordinatePointC& bottomLeft, const CoordinatePointC& topRight);

    CoordinateReferenceSystemC& GetCRS() const;
    CoordinatePointC& GetBottomLeft() const;
    CoordinatePointC& GetTopRight() const;
    void SetCRS(const CoordinateReferenceSystemC& v);
    void SetBottomLeft(const CoordinatePointC& v);
    void SetTopRight(const CoordinatePointC& v);
};

} // namespace SDI
