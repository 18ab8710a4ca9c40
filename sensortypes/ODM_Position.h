/*
 * Holds the data of positions and rectangles as plain value objects, each able to hand out an API
 * handle to itself through GetApiBase. PositionC and RectangleC are built from the smaller
 * classes, so copying one copies all its parts. Handles are not part of the value: a copy starts
 * without one, and an assignment changes the fields but leaves the target's handle bound. A handle
 * to an embedded part therefore shows later changes to that part and ends with the object that
 * contains it.
 */
#pragma once
// Implementation objects of positions and rectangles: the fields behind the
// SDI handles of SDI_Position.h. Sub-values are embedded by value.

#include "API_Base.h"
#include "SDI_Position.h"

#include <cstdint>

namespace ODM {

// States which system, datum and height the ordinates beside it refer to. The enumerations are
// those of the SDI handle class, so values pass between the two without conversion.
class CoordinateReferenceSystemC : public API::ImplObjectC {
public:
    using CoordSystemKindT = SDI::CoordinateReferenceSystemC::CoordSystemKindT;
    using GeodeticDatumKindT = SDI::CoordinateReferenceSystemC::GeodeticDatumKindT;
    using HeightKindT = SDI::CoordinateReferenceSystemC::HeightKindT;

    CoordinateReferenceSystemC() = default;
    CoordinateReferenceSystemC(CoordSystemKindT system, GeodeticDatumKindT datum, HeightKindT height);

    CoordSystemKindT getSystemKind() const { return m_systemKind; }
    void setSystemKind(CoordSystemKindT v) { m_systemKind = v; }
    GeodeticDatumKindT getDatumKind() const { return m_datumKind; }
    void setDatumKind(GeodeticDatumKindT v) { m_datumKind = v; }
    HeightKindT getHeightKind() const { return m_heightKind; }
    void setHeightKind(HeightKindT v) { m_heightKind = v; }
    bool isEqual(const CoordinateReferenceSystemC& other) const;

    // Const although it may create the handle: the back pointer in the base class is mutable. The
    // handle gives write access even when taken from a const object.
    API::BaseC* GetApiBase() const override;

private:
    CoordSystemKindT m_systemKind = CoordSystemKindT{0};
    // Starts at 1, unlike the other two kinds and unlike the datum in UndulationMementoC, which
    // start at 0.
    GeodeticDatumKindT m_datumKind = GeodeticDatumKindT{1};
    HeightKindT m_heightKind = HeightKindT{0};
};

// Bare ordinates without units or reference; PositionC and RectangleC supply the reference system
// that gives them meaning.
class CoordinatePointC : public API::ImplObjectC {
public:
    CoordinatePointC() = default;
    CoordinatePointC(double ord1, double ord2, double ord3);

    double getOrd1() const { return m_ord[0]; }
    void setOrd1(double v) { m_ord[0] = v; }
    double getOrd2() const { return m_ord[1]; }
    void setOrd2(double v) { m_ord[1] = v; }
    double getOrd3() const { return m_ord[2]; }
    void setOrd3(double v) { m_ord[2] = v; }
    bool isEqual(const CoordinatePointC& other) const;

    API::BaseC* GetApiBase() const override;

private:
    // Ordinate n is stored at index n - 1.
    double m_ord[3] = {0.0, 0.0, 0.0};
};

// Symmetric 3x3 cofactor matrix: elements 11, 12, 13, 22, 23, 33.
class QMatrixC : public API::ImplObjectC {
public:
    QMatrixC() = default;
    QMatrixC(float e11, float e12, float e13, float e22, float e23, float e33);

    float getElem11() const { return m_elem[0]; }
    void setElem11(float v) { m_elem[0] = v; }
    // Stands for element 21 as well, because the matrix is symmetric; the same holds for 13 and
    // 23.
    float getElem12() const { return m_elem[1]; }
    void setElem12(float v) { m_elem[1] = v; }
    float getElem13() const { return m_elem[2]; }
    void setElem13(float v) { m_elem[2] = v; }
    // Index 3, since the second row is stored from its diagonal element onwards.
    float getElem22() const { return m_elem[3]; }
    void setElem22(float v) { m_elem[3] = v; }
    float getElem23() const { return m_elem[4]; }
    void setElem23(float v) { m_elem[4] = v; }
    float getElem33() const { return m_elem[5]; }
    void setElem33(float v) { m_elem[5] = v; }
    bool isEqual(const QMatrixC& other) const;

    API::BaseC* GetApiBase() const override;

private:
    // The upper triangle row by row: indices 0 to 2 hold the first row, 3 and 4 the second, 5 the
    // third. Changing this order means changing every accessor above.
    float m_elem[6] = {0, 0, 0, 0, 0, 0};
};

// A mean error with its cofactor matrix, plus status bits that tell which diagonal elements may be
// used. The off-diagonal elements have no bit of their own.
class CoordinateQualityC : public API::ImplObjectC {
public:
    // Status bits: element 11, 22 and 33 valid.
    static constexpr uint8_t kElem11Valid = 0x01;
    // The bits combine: a status of 0x05 marks elements 11 and 33 as valid and 22 as not.
    static constexpr uint8_t kElem22Valid = 0x02;
    static constexpr uint8_t kElem33Valid = 0x04;

    CoordinateQualityC() = default;
    CoordinateQualityC(float meanError, const QMatrixC& q, unsigned long status);

    float getMeanError() const { return m_meanError; }
    void setMeanError(float v) { m_meanError = v; }
    const QMatrixC& getQMatrix() const { return m_q; }
    // Leaves the status untouched, so a caller that replaces the matrix must also set the bits
    // that fit it.
    void setQMatrix(const QMatrixC& q) { m_q = q; }
    unsigned long getStatus() const { return m_status; }
    // Keeps the low eight bits only: 0x107 is stored as 0x07 and read back as 7.
    void setStatus(unsigned long v) { m_status = static_cast<uint8_t>(v); }
    bool isEqual(const CoordinateQualityC& other) const;

    API::BaseC* GetApiBase() const override;

private:
    float m_meanError = 0.0f;
    QMatrixC m_q;
    // Starts with no element valid, so the zeros of a new matrix are not taken for a perfect
    // accuracy.
    uint8_t m_status = 0;
};

// An undulation together with the datum it belongs to. It has no setters, so the three values
// change only together, by assigning a whole object.
class UndulationMementoC : public API::ImplObjectC {
public:
    UndulationMementoC() = default;
    UndulationMementoC(float undulation, CoordinateReferenceSystemC::GeodeticDatumKindT datum, bool valid);

    float getUndulation() const { return m_undulation; }
    CoordinateReferenceSystemC::GeodeticDatumKindT getGeodeticDatum() const { return m_datum; }
    bool isValid() const { return m_valid; }
    bool isEqual(const UndulationMementoC& other) const;

    API::BaseC* GetApiBase() const override;

private:
    float m_undulation = 0.0f;
    CoordinateReferenceSystemC::GeodeticDatumKindT m_datum = CoordinateReferenceSystemC::GeodeticDatumKindT{0};
    // False until a value is supplied, which tells a missing undulation from a real one of 0.0.
    bool m_valid = false;
};

// A full position: reference system, ordinates, quality and undulation as embedded objects,
// followed by classification values that say what kind of position it is and where it came from.
class PositionC : public API::ImplObjectC {
public:
    using CoordinateClassEnumT = SDI::PositionC::CoordinateClassEnumT;
    using CoordinateSubClassEnumT = SDI::PositionC::CoordinateSubClassEnumT;
    using InstrumentGroupKindT = SDI::PositionC::InstrumentGroupKindT;
    using CoordinateSourceEnumT = SDI::PositionC::CoordinateSourceEnumT;

    static constexpr CoordinateClassEnumT kDefaultCoordinateClass = CoordinateClassEnumT{50};

    PositionC() = default;
    PositionC(const CoordinateReferenceSystemC& crs, const CoordinatePointC& coords, const CoordinateQualityC& quality,
              const UndulationMementoC& undulation);
    PositionC(const CoordinateReferenceSystemC& crs, const CoordinatePointC& coords, const CoordinateQualityC& quality,
              const UndulationMementoC& undulation, CoordinateClassEnumT coordClass, InstrumentGroupKindT group,
              CoordinateSubClassEnumT subClass, CoordinateSourceEnumT sourcePos, CoordinateSourceEnumT sourceHgt);

    // The non-const overload returns the member itself, so changes made through it act directly on
    // this position. The const overload serves readers.
    CoordinateReferenceSystemC& getCRS() { return m_crs; }
    const CoordinateReferenceSystemC& getCRS() const { return m_crs; }
    // Copies the fields into the existing member. A handle given out for it earlier stays valid
    // and shows the new values.
    void setCRS(const CoordinateReferenceSystemC& v) { m_crs = v; }
    CoordinatePointC& getCoords() { return m_coords; }
    const CoordinatePointC& getCoords() const { return m_coords; }
    void setCoords(const CoordinatePointC& v) { m_coords = v; }
    CoordinateQualityC& getQuality() { return m_quality; }
    const CoordinateQualityC& getQuality() const { return m_quality; }
    void setQuality(const CoordinateQualityC& v) { m_quality = v; }
    UndulationMementoC& getUndulationMemento() { return m_undulation; }
    const UndulationMementoC& getUndulationMemento() const { return m_undulation; }
    void setUndulationMemento(const UndulationMementoC& v) { m_undulation = v; }

    CoordinateClassEnumT getCoordinateClass() const { return m_class; }
    void setCoordinateClass(CoordinateClassEnumT v) { m_class = v; }
    CoordinateSubClassEnumT getCoordinateSubClass() const { return m_subClass; }
    void setCoordinateSubClass(CoordinateSubClassEnumT v) { m_subClass = v; }
    InstrumentGroupKindT getInstrumentGroup() const { return m_group; }
    void setInstrumentGroup(InstrumentGroupKindT v) { m_group = v; }
    CoordinateSourceEnumT getCoordinateSourcePos() const { return m_sourcePos; }
    void setCoordinateSourcePos(CoordinateSourceEnumT v) { m_sourcePos = v; }
    CoordinateSourceEnumT getCoordinateSourceHgt() const { return m_sourceHgt; }
    void setCoordinateSourceHgt(CoordinateSourceEnumT v) { m_sourceHgt = v; }

    unsigned short getNumOfDimensions() const;
    // type 1 height, 2 position, 3 position and height.
    bool calculateCQ(unsigned short type, float& cq) const;
    // type 1, 2, 3: the first, second or third ordinate.
    bool calculateCQ_1D(unsigned short type, float& cq) const;
    bool isEqual(const PositionC& other) const;

    API::BaseC* GetApiBase() const override;

private:
    // The parts live inside the position and not on the heap. A handle to one of them must not be
    // deleted by its user, because destroying a handle also deletes the object it points to.
    CoordinateReferenceSystemC m_crs;
    CoordinatePointC m_coords;
    CoordinateQualityC m_quality;
    UndulationMementoC m_undulation;
    // A new position starts in class 50, not 0, while the subclass, group and sources below start
    // at 0.
    CoordinateClassEnumT m_class = kDefaultCoordinateClass;
    CoordinateSubClassEnumT m_subClass = CoordinateSubClassEnumT{0};
    InstrumentGroupKindT m_group = InstrumentGroupKindT{0};
    // Position and height have separate sources, as the two can be set independently.
    CoordinateSourceEnumT m_sourcePos = CoordinateSourceEnumT{0};
    CoordinateSourceEnumT m_sourceHgt = CoordinateSourceEnumT{0};
};

// Two corner points that share one reference system, so both must be given in it. The inline
// setters do not compare the corners, so keeping bottom left below and left of top right is up to
// the caller.
class RectangleC : public API::ImplObjectC {
public:
    RectangleC() = default;
    RectangleC(const CoordinateReferenceSystemC& crs, const CoordinatePointC& bottomLeft, const CoordinatePointC& topRight);

    const CoordinateReferenceSystemC& getCRS() const { return m_crs; }
    // Replaces the reference only; the corner ordinates are not converted.
    void setCRS(const CoordinateReferenceSystemC& v) { m_crs = v; }
    const CoordinatePointC& getBottomLeft() const { return m_bottomLeft; }
    void setBottomLeft(const CoordinatePointC& v) { m_bottomLeft = v; }
    const CoordinatePointC& getTopRight() const { return m_topRight; }
    void setTopRight(const CoordinatePointC& v) { m_topRight = v; }

    API::BaseC* GetApiBase() const override;

private:
    CoordinateReferenceSystemC m_crs;
    // Both corners start at 0, 0, 0, so a default rectangle is a single point at the origin and
    // not a recognisable empty state.
    CoordinatePointC m_bottomLeft;
    CoordinatePointC m_topRight;
};

// Stored as 32-bit values in records and files.
static_assert(sizeof(CoordinateReferenceSystemC::CoordSystemKindT) == 4);
// Fails to compile if the enumeration's underlying type changes size, before any stored data could
// be misread.
static_assert(sizeof(PositionC::CoordinateClassEnumT) == 4);

} // namespace ODM
