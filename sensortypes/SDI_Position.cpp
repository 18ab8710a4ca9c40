/*
 * Implements coordinates with their reference system, quality and classification, and derives
 * dimension counts and quality figures from them. The ODM classes in the first half hold the
 * values and do the calculations; the SDI classes in the second half are handles that forward to
 * them through GetImpl(). A position is put together from a reference system, a point, a quality
 * and an undulation, and its comparison calls theirs. The quality figures combine the mean error
 * with diagonal elements of the Q matrix, and only where the status bits mark those elements as
 * valid.
 */
#include "SDI_Position.h"

#include "API_CompareTolerant.h"
#include "API_HandleT.h"
#include "ODM_Position.h"

#include <cmath>

namespace ODM {

using API::equalTolerant;

// --- CoordinateReferenceSystemC ---------------------------------------------

CoordinateReferenceSystemC::CoordinateReferenceSystemC(CoordSystemKindT system, GeodeticDatumKindT datum, HeightKindT height)
    : m_systemKind(system), m_datumKind(datum), m_heightKind(height)
{
}

// The kinds are compared exactly; there is no tolerance as for the numeric parts of a position.
bool CoordinateReferenceSystemC::isEqual(const CoordinateReferenceSystemC& o) const
{
    return m_systemKind == o.m_systemKind && m_datumKind == o.m_datumKind && m_heightKind == o.m_heightKind;
}

API::BaseC* CoordinateReferenceSystemC::GetApiBase() const
{
    return lazyApiBase<SDI::CoordinateReferenceSystemC>();
}

// --- CoordinatePointC -------------------------------------------------------

CoordinatePointC::CoordinatePointC(double ord1, double ord2, double ord3) : m_ord{ord1, ord2, ord3}
{
}

bool CoordinatePointC::isEqual(const CoordinatePointC& o) const
{
    // Each ordinate is judged by itself, not the distance between the points, and the first
    // mismatch ends the test.
    return equalTolerant(m_ord[0], o.m_ord[0]) && equalTolerant(m_ord[1], o.m_ord[1]) && equalTolerant(m_ord[2], o.m_ord[2]);
}

API::BaseC* CoordinatePointC::GetApiBase() const
{
    return lazyApiBase<SDI::CoordinatePointC>();
}

// --- QMatrixC ---------------------------------------------------------------

QMatrixC::QMatrixC(float e11, float e12, float e13, float e22, float e23, float e33) : m_elem{e11, e12, e13, e22, e23, e33}
{
}

// Compares the six stored elements, the diagonal and the upper triangle of a symmetric 3 by 3
// matrix, in the order 11, 12, 13, 22, 23, 33.
bool QMatrixC::isEqual(const QMatrixC& o) const
{
    for (int i = 0; i < 6; ++i) {
        if (!equalTolerant(m_elem[i], o.m_elem[i])) {
            return false;
        }
    }
    return true;
}

API::BaseC* QMatrixC::GetApiBase() const
{
    return lazyApiBase<SDI::QMatrixC>();
}

// --- CoordinateQualityC -----------------------------------------------------

CoordinateQualityC::CoordinateQualityC(float meanError, const QMatrixC& q, unsigned long status)
    : m_meanError(meanError), m_q(q), m_status(static_cast<uint8_t>(status))
{
}

// The status is compared exactly, and the constructor keeps only its low eight bits. All Q
// elements count, even those whose status bit is not set, so two qualities can differ in an
// element that calculateCQ would not use.
bool CoordinateQualityC::isEqual(const CoordinateQualityC& o) const
{
    return m_status == o.m_status && equalTolerant(m_meanError, o.m_meanError) && m_q.isEqual(o.m_q);
}

API::BaseC* CoordinateQualityC::GetApiBase() const
{
    return lazyApiBase<SDI::CoordinateQualityC>();
}

// --- UndulationMementoC -----------------------------------------------------

UndulationMementoC::UndulationMementoC(float undulation, CoordinateReferenceSystemC::GeodeticDatumKindT datum, bool valid)
    : m_undulation(undulation), m_datum(datum), m_valid(valid)
{
}

// The undulation and the datum are compared even when both objects are marked invalid, so two
// invalid ones are not automatically equal.
bool UndulationMementoC::isEqual(const UndulationMementoC& o) const
{
    return m_valid == o.m_valid && m_datum == o.m_datum && equalTolerant(m_undulation, o.m_undulation);
}

API::BaseC* UndulationMementoC::GetApiBase() const
{
    return lazyApiBase<SDI::UndulationMementoC>();
}

// --- PositionC --------------------------------------------------------------

PositionC::PositionC(const CoordinateReferenceSystemC& crs, const CoordinatePointC& coords, const CoordinateQualityC& quality,
                     const UndulationMementoC& undulation)
    : m_crs(crs), m_coords(coords), m_quality(quality), m_undulation(undulation)
{
}

// Sets the five classification values as well, which the shorter constructor leaves at their
// member defaults. The group comes before the sub-class in the parameters. The two sources share
// one type, so swapping position and height source compiles without complaint.
PositionC::PositionC(const CoordinateReferenceSystemC& crs, const CoordinatePointC& coords, const CoordinateQualityC& quality,
                     const UndulationMementoC& undulation, CoordinateClassEnumT coordClass, InstrumentGroupKindT group,
                     CoordinateSubClassEnumT subClass, CoordinateSourceEnumT sourcePos, CoordinateSourceEnumT sourceHgt)
    : m_crs(crs), m_coords(coords), m_quality(quality), m_undulation(undulation), m_class(coordClass),
      m_subClass(subClass), m_group(group), m_sourcePos(sourcePos), m_sourceHgt(sourceHgt)
{
}

// Counts the usable ordinates from the system kind and the height kind alone; the coordinates
// themselves are not looked at.
unsigned short PositionC::getNumOfDimensions() const
{
    // Height kind 0 counts as no height; every other value counts as one.
    const bool hasHeight = m_crs.getHeightKind() != 0;
    switch (m_crs.getSystemKind()) {
    case 1:
        // Kind 1 has three ordinates whatever its height kind says.
        return 3;
    case 2:
    case 3:
        // Two plan ordinates, plus the height if there is one: kind 2 with height kind 0 gives 2,
        // with height kind 1 it gives 3.
        return hasHeight ? 3 : 2;
    case 4:
        // Kind 4 contributes no plan ordinates, so without a height nothing remains.
        return hasHeight ? 1 : 0;
    default:
        // Any other kind counts as having no usable ordinates.
        return 0;
    }
}

// Type 1 gives the quality from element 33, type 2 from elements 11 and 22, type 3 from all three.
// The result is the mean error times the root of the sum of those elements; the off-diagonal
// elements play no part. Returns false for any other type, for a missing validity bit, and for
// types 1 and 2 when the system kind is 1.
bool PositionC::calculateCQ(unsigned short type, float& cq) const
{
    // Cleared before any test, so after a false return the caller finds 0 and not its former
    // value.
    cq = 0.0f;
    const unsigned long status = m_quality.getStatus();
    const bool cartesian = m_crs.getSystemKind() == 1;
    // Held as double, like the elements below, so that sums, root and product are formed in double
    // and rounded to float only once, at the end.
    const double m = m_quality.getMeanError();
    const QMatrixC& q = m_quality.getQMatrix();
    const double q11 = q.getElem11();
    const double q22 = q.getElem22();
    const double q33 = q.getElem33();
    // True only if all the requested bits are set; one valid element out of two is not enough.
    const auto has = [status](unsigned long bits) { return (status & bits) == bits; };

    switch (type) {
    case 1:
        // In a cartesian system the third axis is not taken as a height, so no height quality is
        // given for it.
        if (has(CoordinateQualityC::kElem33Valid) && !cartesian) {
            // A mean error of 0.01 and q33 of 4 give 0.01 * 2 = 0.02.
            cq = static_cast<float>(m * std::sqrt(q33));
            return true;
        }
        return false;
    case 2:
        if (has(CoordinateQualityC::kElem11Valid | CoordinateQualityC::kElem22Valid) && !cartesian) {
            // A mean error of 0.002 with q11 = 9 and q22 = 16 gives 0.002 * 5 = 0.01.
            cq = static_cast<float>(m * std::sqrt(q11 + q22));
            return true;
        }
        return false;
    case 3:
        // No cartesian test here: the sum over all three axes does not depend on a split into plan
        // and height.
        if (has(CoordinateQualityC::kElem11Valid | CoordinateQualityC::kElem22Valid | CoordinateQualityC::kElem33Valid)) {
            // A mean error of 0.01 with elements 1, 4 and 4 gives 0.01 * 3 = 0.03.
            cq = static_cast<float>(m * std::sqrt(q11 + q22 + q33));
            return true;
        }
        return false;
    default:
        return false;
    }
}

// Gives the quality along one axis. The type numbers differ from calculateCQ: here 1, 2 and 3
// select elements 11, 22 and 33, so the figure that calculateCQ gives for type 1 is type 3 here.
bool PositionC::calculateCQ_1D(unsigned short type, float& cq) const
{
    cq = 0.0f;
    // The range test must stay ahead of the shift and the array access below, since type 0 would
    // shift by -1 and index before the array. A cartesian system is refused for all types.
    if (type < 1 || type > 3 || m_crs.getSystemKind() == 1) {
        return false;
    }
    const QMatrixC& q = m_quality.getQMatrix();
    const double elements[3] = {q.getElem11(), q.getElem22(), q.getElem33()};
    // Types 1, 2 and 3 give the masks 1, 2 and 4, so this relies on the validity flags of elements
    // 11, 22 and 33 being status bits 0, 1 and 2. Changing those flags means changing this line.
    const unsigned long bit = 1UL << (type - 1);
    if ((m_quality.getStatus() & bit) == 0) {
        return false;
    }
    // Type 2 with a mean error of 0.005 and q22 of 4 gives 0.005 * 2 = 0.01.
    cq = static_cast<float>(static_cast<double>(m_quality.getMeanError()) * std::sqrt(elements[type - 1]));
    return true;
}

// Two positions at the same place still differ if their class, sub-class, group or sources differ.
// These plain values are tested first, so that the tolerant number comparisons run only when they
// agree.
bool PositionC::isEqual(const PositionC& o) const
{
    return m_class == o.m_class && m_subClass == o.m_subClass && m_group == o.m_group && m_sourcePos == o.m_sourcePos &&
           m_sourceHgt == o.m_sourceHgt && m_crs.isEqual(o.m_crs) && m_undulation.isEqual(o.m_undulation) &&
           m_coords.isEqual(o.m_coords) && m_quality.isEqual(o.m_quality);
}

API::BaseC* PositionC::GetApiBase() const
{
    return lazyApiBase<SDI::PositionC>();
}

// --- RectangleC -------------------------------------------------------------

RectangleC::RectangleC(const CoordinateReferenceSystemC& crs, const CoordinatePointC& bottomLeft, const CoordinatePointC& topRight)
    : m_crs(crs), m_bottomLeft(bottomLeft), m_topRight(topRight)
{
}

API::BaseC* RectangleC::GetApiBase() const
{
    return lazyApiBase<SDI::RectangleC>();
}

} // namespace ODM

// Emits the HandleT members for each handle and implementation pair here. A further pair of this
// kind defined in this file would need its own line.
template class API::HandleT<SDI::CoordinateReferenceSystemC, ODM::CoordinateReferenceSystemC>;
template class API::HandleT<SDI::CoordinatePointC, ODM::CoordinatePointC>;
template class API::HandleT<SDI::QMatrixC, ODM::QMatrixC>;
template class API::HandleT<SDI::CoordinateQualityC, ODM::CoordinateQualityC>;
template class API::HandleT<SDI::UndulationMementoC, ODM::UndulationMementoC>;
template class API::HandleT<SDI::PositionC, ODM::PositionC>;
template class API::HandleT<SDI::RectangleC, ODM::RectangleC>;

namespace SDI {

// --- CoordinateReferenceSystemC ---------------------------------------------

CoordinateReferenceSystemC::CoordinateReferenceSystemC(CoordSystemKindT system, GeodeticDatumKindT datum, HeightKindT height)
    : HandleT(new ODM::CoordinateReferenceSystemC(system, datum, height))
{
}

// The handle methods from here on hold no logic of their own; rules and calculations belong in the
// ODM classes above.
CoordinateReferenceSystemC::CoordSystemKindT CoordinateReferenceSystemC::GetSystemKind() const { return GetImpl()->getSystemKind(); }
void CoordinateReferenceSystemC::SetSystemKind(CoordSystemKindT v) { GetImpl()->setSystemKind(v); }
CoordinateReferenceSystemC::GeodeticDatumKindT CoordinateReferenceSystemC::GetDatumKind() const { return GetImpl()->getDatumKind(); }
void CoordinateReferenceSystemC::SetDatumKind(GeodeticDatumKindT v) { GetImpl()->setDatumKind(v); }
CoordinateReferenceSystemC::HeightKindT CoordinateReferenceSystemC::GetHeightKind() const { return GetImpl()->getHeightKind(); }
void CoordinateReferenceSystemC::SetHeightKind(HeightKindT v) { GetImpl()->setHeightKind(v); }
// Compares the contents of the two implementations, not whether both handles refer to the same
// one.
bool CoordinateReferenceSystemC::IsEqual(const CoordinateReferenceSystemC& o) const { return GetImpl()->isEqual(*o.GetImpl()); }

// --- CoordinatePointC -------------------------------------------------------

CoordinatePointC::CoordinatePointC(double ord1, double ord2, double ord3) : HandleT(new ODM::CoordinatePointC(ord1, ord2, ord3))
{
}

double CoordinatePointC::GetOrd1() const { return GetImpl()->getOrd1(); }
void CoordinatePointC::SetOrd1(double v) { GetImpl()->setOrd1(v); }
double CoordinatePointC::GetOrd2() const { return GetImpl()->getOrd2(); }
void CoordinatePointC::SetOrd2(double v) { GetImpl()->setOrd2(v); }
double CoordinatePointC::GetOrd3() const { return GetImpl()->getOrd3(); }
void CoordinatePointC::SetOrd3(double v) { GetImpl()->setOrd3(v); }
// Uses the tolerant comparison of the implementation, so true does not mean bit-identical
// ordinates.
bool CoordinatePointC::IsEqual(const CoordinatePointC& o) const { return GetImpl()->isEqual(*o.GetImpl()); }

// --- QMatrixC ---------------------------------------------------------------

QMatrixC::QMatrixC(float e11, float e12, float e13, float e22, float e23, float e33)
    : HandleT(new ODM::QMatrixC(e11, e12, e13, e22, e23, e33))
{
}

// Only the diagonal and the upper triangle have accessors; element 21, for example, is reached as
// element 12.
float QMatrixC::GetElem11() const { return GetImpl()->getElem11(); }
void QMatrixC::SetElem11(float v) { GetImpl()->setElem11(v); }
float QMatrixC::GetElem12() const { return GetImpl()->getElem12(); }
void QMatrixC::SetElem12(float v) { GetImpl()->setElem12(v); }
float QMatrixC::GetElem13() const { return GetImpl()->getElem13(); }
void QMatrixC::SetElem13(float v) { GetImpl()->setElem13(v); }
float QMatrixC::GetElem22() const { return GetImpl()->getElem22(); }
void QMatrixC::SetElem22(float v) { GetImpl()->setElem22(v); }
float QMatrixC::GetElem23() const { return GetImpl()->getElem23(); }
void QMatrixC::SetElem23(float v) { GetImpl()->setElem23(v); }
float QMatrixC::GetElem33() const { return GetImpl()->getElem33(); }
void QMatrixC::SetElem33(float v) { GetImpl()->setElem33(v); }
bool QMatrixC::IsEqual(const QMatrixC& o) const { return GetImpl()->isEqual(*o.GetImpl()); }

// --- CoordinateQualityC -----------------------------------------------------

CoordinateQualityC::CoordinateQualityC(float meanError, const QMatrixC& q, unsigned long status)
    : HandleT(new ODM::CoordinateQualityC(meanError, *q.GetImpl(), status))
{
}

float CoordinateQualityC::GetMeanError() const { return GetImpl()->getMeanError(); }
void CoordinateQualityC::SetMeanError(float v) { GetImpl()->setMeanError(v); }
// Returns a new handle on a copy of the matrix. Changing the result leaves this quality as it was;
// to alter the matrix, change the copy and pass it to SetQMatrix.
QMatrixC CoordinateQualityC::GetQMatrix() const { return QMatrixC(new ODM::QMatrixC(GetImpl()->getQMatrix())); }
void CoordinateQualityC::SetQMatrix(const QMatrixC& q) { GetImpl()->setQMatrix(*q.GetImpl()); }
unsigned long CoordinateQualityC::GetStatus() const { return GetImpl()->getStatus(); }
// The status decides which elements the quality calculations accept, so it has to be kept in step
// with the matrix. SetQMatrix makes no call to update it.
void CoordinateQualityC::SetStatus(unsigned long v) { GetImpl()->setStatus(v); }
bool CoordinateQualityC::IsEqual(const CoordinateQualityC& o) const { return GetImpl()->isEqual(*o.GetImpl()); }

// --- UndulationMementoC -----------------------------------------------------

UndulationMementoC::UndulationMementoC(float undulation, CoordinateReferenceSystemC::GeodeticDatumKindT datum, bool valid)
    : HandleT(new ODM::UndulationMementoC(undulation, datum, valid))
{
}

// Undulation, datum and validity have getters only in this block; a position takes a different set
// as a whole through SetUndulationMemento.
float UndulationMementoC::GetUndulation() const { return GetImpl()->getUndulation(); }
CoordinateReferenceSystemC::GeodeticDatumKindT UndulationMementoC::GetGeodeticDatum() const { return GetImpl()->getGeodeticDatum(); }
bool UndulationMementoC::IsValid() const { return GetImpl()->isValid(); }
bool UndulationMementoC::IsEqual(const UndulationMementoC& o) const { return GetImpl()->isEqual(*o.GetImpl()); }

// --- PositionC --------------------------------------------------------------

PositionC::PositionC(const CoordinateReferenceSystemC& crs, const CoordinatePointC& coords, const CoordinateQualityC& quality,
                     const UndulationMementoC& undulation)
    : HandleT(new ODM::PositionC(*crs.GetImpl(), *coords.GetImpl(), *quality.GetImpl(), *undulation.GetImpl()))
{
}

// Unwraps the four part handles and passes the classification on in the same order as the ODM
// constructor, with the group ahead of the sub-class.
PositionC::PositionC(const CoordinateReferenceSystemC& crs, const CoordinatePointC& coords, const CoordinateQualityC& quality,
                     const UndulationMementoC& undulation, CoordinateClassEnumT coordClass, InstrumentGroupKindT group,
                     CoordinateSubClassEnumT subClass, CoordinateSourceEnumT sourcePos, CoordinateSourceEnumT sourceHgt)
    : HandleT(new ODM::PositionC(*crs.GetImpl(), *coords.GetImpl(), *quality.GetImpl(), *undulation.GetImpl(), coordClass,
                                 group, subClass, sourcePos, sourceHgt))
{
}

// The four part getters return a reference obtained from handleOf, not a new handle on a copy as
// CoordinateQualityC::GetQMatrix does. The reference is not const although the method is, so a
// const position does not stop callers from using the setters of its parts.
CoordinateReferenceSystemC& PositionC::GetCRS() const { return handleOf<CoordinateReferenceSystemC>(GetImpl()->getCRS()); }
CoordinatePointC& PositionC::GetCoords() const { return handleOf<CoordinatePointC>(GetImpl()->getCoords()); }
CoordinateQualityC& PositionC::GetQuality() const { return handleOf<CoordinateQualityC>(GetImpl()->getQuality()); }
UndulationMementoC& PositionC::GetUndulationMemento() const
{
    return handleOf<UndulationMementoC>(GetImpl()->getUndulationMemento());
}
// The part setters dereference the implementation of their argument, so the handle passed in must
// have one.
void PositionC::SetCRS(const CoordinateReferenceSystemC& v) { GetImpl()->setCRS(*v.GetImpl()); }
void PositionC::SetCoords(const CoordinatePointC& v) { GetImpl()->setCoords(*v.GetImpl()); }
void PositionC::SetQuality(const CoordinateQualityC& v) { GetImpl()->setQuality(*v.GetImpl()); }
void PositionC::SetUndulationMemento(const UndulationMementoC& v) { GetImpl()->setUndulationMemento(*v.GetImpl()); }

// The classification values are passed through unchanged. All five take part in IsEqual, but none
// of them affects the dimension count or the quality figures.
PositionC::CoordinateClassEnumT PositionC::GetCoordinateClass() const { return GetImpl()->getCoordinateClass(); }
void PositionC::SetCoordinateClass(CoordinateClassEnumT v) { GetImpl()->setCoordinateClass(v); }
PositionC::CoordinateSubClassEnumT PositionC::GetCoordinateSubClass() const { return GetImpl()->getCoordinateSubClass(); }
void PositionC::SetCoordinateSubClass(CoordinateSubClassEnumT v) { GetImpl()->setCoordinateSubClass(v); }
PositionC::InstrumentGroupKindT PositionC::GetInstrumentGroup() const { return GetImpl()->getInstrumentGroup(); }
void PositionC::SetInstrumentGroup(InstrumentGroupKindT v) { GetImpl()->setInstrumentGroup(v); }
PositionC::CoordinateSourceEnumT PositionC::GetCoordinateSourcePos() const { return GetImpl()->getCoordinateSourcePos(); }
void PositionC::SetCoordinateSourcePos(CoordinateSourceEnumT v) { GetImpl()->setCoordinateSourcePos(v); }
PositionC::CoordinateSourceEnumT PositionC::GetCoordinateSourceHgt() const { return GetImpl()->getCoordinateSourceHgt(); }
void PositionC::SetCoordinateSourceHgt(CoordinateSourceEnumT v) { GetImpl()->setCoordinateSourceHgt(v); }

// Worked out anew on each call, so it follows later changes of the system kind or the height kind.
unsigned short PositionC::GetNumOfDimensions() const { return GetImpl()->getNumOfDimensions(); }
// Writes cq in every case, with 0 when the result is false; test the return value, because 0 can
// also be a real result.
bool PositionC::CalculateCQ(unsigned short type, float& cq) const { return GetImpl()->calculateCQ(type, cq); }
// Takes an axis number, not the type number of CalculateCQ; the same value selects different
// elements in the two methods.
bool PositionC::CalculateCQ_1D(unsigned short type, float& cq) const { return GetImpl()->calculateCQ_1D(type, cq); }
bool PositionC::IsEqual(const PositionC& o) const { return GetImpl()->isEqual(*o.GetImpl()); }

// --- RectangleC -------------------------------------------------------------

RectangleC::RectangleC(const CoordinateReferenceSystemC& crs, const CoordinatePointC& bottomLeft, const CoordinatePointC& topRight)
    : HandleT(new ODM::RectangleC(*crs.GetImpl(), *bottomLeft.GetImpl(), *topRight.GetImpl()))
{
}

CoordinateReferenceSystemC& RectangleC::GetCRS() const { return handleOf<CoordinateReferenceSystemC>(GetImpl()->getCRS()); }
// The constructor stores the corners as they are given and does not sort them, so which one is
// bottom left is up to the caller.
CoordinatePointC& RectangleC::GetBottomLeft() const { return handleOf<CoordinatePointC>(GetImpl()->getBottomLeft()); }
CoordinatePointC& RectangleC::GetTopRight() const { return handleOf<CoordinatePointC>(GetImpl()->getTopRight()); }
// Changes the reference system only; this method does not convert the corners, so a caller who
// switches systems has to set them as well.
void RectangleC::SetCRS(const CoordinateReferenceSystemC& v) { GetImpl()->setCRS(*v.GetImpl()); }
void RectangleC::SetBottomLeft(const CoordinatePointC& v) { GetImpl()->setBottomLeft(*v.GetImpl()); }
void RectangleC::SetTopRight(const CoordinatePointC& v) { GetImpl()->setTopRight(*v.GetImpl()); }

} // namespace SDI
