// Control points, control point pairs and their sets.

#include "API_HandleT.h"
#include "CVT_ControlPointImpl.h"

// The handle templates are instantiated here, where the implementation classes are complete; the
// public headers can then do with forward declarations.
template class API::HandleT<CVT::TransformationControlPointC, CVT::TransformationControlPointImplC>;
template class API::HandleT<CVT::ControlPointPairC, CVT::ControlPointPairImplC>;
template class API::HandleT<CVT::ControlPointPairSetC, CVT::ControlPointPairSetImplC>;

namespace CVT {

namespace {
constexpr SDI::PositionC::CoordinateClassEnumT kDefaultClass{50};
}

// The reference system is built from the numeric kinds 0, 1 and 0, so a new point has one before
// any setter is called.
TransformationControlPointImplC::TransformationControlPointImplC()
    : coordinateClass(kDefaultClass)
    , crs(ODM::CoordinateReferenceSystemC::CoordSystemKindT{0}, ODM::CoordinateReferenceSystemC::GeodeticDatumKindT{1},
          ODM::CoordinateReferenceSystemC::HeightKindT{0})
{
}

// Builds a new position on each call. The stored coordinateClass is not passed on, so
// SetCoordinateClass has no influence on conversions that start from here.
ODM::PositionC TransformationControlPointImplC::position() const
{
    return ODM::PositionC(crs, coords, quality, ODM::UndulationMementoC());
}

TransformationControlPointImplC::~TransformationControlPointImplC() = default;

API::BaseC* TransformationControlPointImplC::GetApiBase() const
{
    return lazyApiBase<TransformationControlPointC>();
}

ControlPointPairImplC::~ControlPointPairImplC() = default;

// ControlPointPairSetC::At casts this result to ControlPointPairC, so the template argument must
// stay that class.
API::BaseC* ControlPointPairImplC::GetApiBase() const
{
    return lazyApiBase<ControlPointPairC>();
}

ControlPointPairSetImplC::~ControlPointPairSetImplC() = default;

API::BaseC* ControlPointPairSetImplC::GetApiBase() const
{
    return lazyApiBase<ControlPointPairSetC>();
}

// --- TransformationControlPointC

TransformationControlPointC::TransformationControlPointC() = default;

// Assigns the objects behind the handles to the point's own fields instead of keeping the handles.
TransformationControlPointC::TransformationControlPointC(const char16_t* id,
                                                         SDI::PositionC::CoordinateClassEnumT coordClass,
                                                         const SDI::CoordinateReferenceSystemC& crs,
                                                         const SDI::CoordinatePointC& coords,
                                                         const SDI::CoordinateQualityC& quality)
{
    TransformationControlPointImplC* impl = GetImpl();
    impl->pointId.set(id);
    impl->coordinateClass = coordClass;
    impl->crs = *crs.GetImpl();
    impl->coords = *coords.GetImpl();
    impl->quality = *quality.GetImpl();
}

TransformationControlPointC::TransformationControlPointC(const TransformationControlPointC& other) = default;

TransformationControlPointC::TransformationControlPointC(API::ImplObjectC* impl) : HandleT(impl)
{
}

TransformationControlPointC& TransformationControlPointC::operator=(const TransformationControlPointC& other) = default;

TransformationControlPointC::~TransformationControlPointC() = default;

void TransformationControlPointC::SetPointId(const char16_t* id)
{
    GetImpl()->pointId.set(id);
}

const char16_t* TransformationControlPointC::GetPointId() const
{
    return GetImpl()->pointId.get();
}

void TransformationControlPointC::SetCoordinateClass(SDI::PositionC::CoordinateClassEnumT coordClass)
{
    GetImpl()->coordinateClass = coordClass;
}

SDI::PositionC::CoordinateClassEnumT TransformationControlPointC::GetCoordinateClass() const
{
    return GetImpl()->coordinateClass;
}

// Changes only the system in which the coordinates are read. The stored ordinates are not
// converted, so a caller who switches systems must also set matching coordinates and quality.
void TransformationControlPointC::SetCoordinateReferenceSystem(const SDI::CoordinateReferenceSystemC& crs)
{
    GetImpl()->crs = *crs.GetImpl();
}

// The result is a handle over a new copy. Changing it leaves the point as it was until it is
// passed back through the setter; the getters for coordinates and quality work the same way.
SDI::CoordinateReferenceSystemC TransformationControlPointC::GetCoordinateReferenceSystem() const
{
    return SDI::CoordinateReferenceSystemC(new ODM::CoordinateReferenceSystemC(GetImpl()->crs));
}

void TransformationControlPointC::SetCoordinatePoint(const SDI::CoordinatePointC& coords)
{
    GetImpl()->coords = *coords.GetImpl();
}

SDI::CoordinatePointC TransformationControlPointC::GetCoordinatePoint() const
{
    return SDI::CoordinatePointC(new ODM::CoordinatePointC(GetImpl()->coords));
}

void TransformationControlPointC::SetCoordinateQuality(const SDI::CoordinateQualityC& quality)
{
    GetImpl()->quality = *quality.GetImpl();
}

SDI::CoordinateQualityC TransformationControlPointC::GetCoordinateQuality() const
{
    return SDI::CoordinateQualityC(new ODM::CoordinateQualityC(GetImpl()->quality));
}

// --- ControlPointPairC

ControlPointPairC::ControlPointPairC() = default;

// Takes over the state of both points and the residual, so the pair holds points of its own.
ControlPointPairC::ControlPointPairC(StatusT status, const TransformationControlPointC& source,
                                     const TransformationControlPointC& destination,
                                     const SDI::CoordinatePointC& residual)
{
    ControlPointPairImplC* impl = GetImpl();
    impl->status = status;
    impl->source = *source.GetImpl();
    impl->destination = *destination.GetImpl();
    impl->destinationResidual = *residual.GetImpl();
}

ControlPointPairC::ControlPointPairC(const ControlPointPairC& other) = default;

ControlPointPairC::ControlPointPairC(API::ImplObjectC* impl) : HandleT(impl)
{
}

ControlPointPairC& ControlPointPairC::operator=(const ControlPointPairC& other) = default;

ControlPointPairC::~ControlPointPairC() = default;

ControlPointPairC::StatusT ControlPointPairC::GetStatus() const
{
    return GetImpl()->status;
}

// Bits in clear win over the same bits in set, because they are removed last. Status 4 with set 1
// and clear 4 becomes 5, then 1; a bit named in both ends up off. The position and height bits
// decide which observations the pair supplies to the collocation.
void ControlPointPairC::ModifyStatus(StatusT set, StatusT clear)
{
    StatusT& status = GetImpl()->status;
    status = (status | set) & ~clear;
}

// Replaces the whole source point, including its id, class and quality. The pair's status and
// residual stay, even if they were derived from the former point.
void ControlPointPairC::SetSourcePoint(const TransformationControlPointC& point)
{
    GetImpl()->source = *point.GetImpl();
}

void ControlPointPairC::SetDestinationPoint(const TransformationControlPointC& point)
{
    GetImpl()->destination = *point.GetImpl();
}

// Returns a copy, unlike ControlPointPairSetC::At. Setting an id on the result of
// At(0).GetSourcePoint() changes only the temporary; the edited point has to go back through
// SetSourcePoint.
TransformationControlPointC ControlPointPairC::GetSourcePoint() const
{
    return TransformationControlPointC(new TransformationControlPointImplC(GetImpl()->source));
}

TransformationControlPointC ControlPointPairC::GetDestinationPoint() const
{
    return TransformationControlPointC(new TransformationControlPointImplC(GetImpl()->destination));
}

// Stored as given and not checked against the two points. The collocation reads the destination
// coordinates, not this value.
void ControlPointPairC::SetDestinationResidual(const SDI::CoordinatePointC& residual)
{
    GetImpl()->destinationResidual = *residual.GetImpl();
}

SDI::CoordinatePointC ControlPointPairC::GetDestinationResidual() const
{
    return SDI::CoordinatePointC(new ODM::CoordinatePointC(GetImpl()->destinationResidual));
}

// --- ControlPointPairSetC

ControlPointPairSetC::ControlPointPairSetC() = default;

ControlPointPairSetC::ControlPointPairSetC(const ControlPointPairSetC& other) = default;

ControlPointPairSetC::ControlPointPairSetC(API::ImplObjectC* impl) : HandleT(impl)
{
}

ControlPointPairSetC& ControlPointPairSetC::operator=(const ControlPointPairSetC& other) = default;

ControlPointPairSetC::~ControlPointPairSetC() = default;

// Destroys the stored pairs, so references obtained from At must not be used afterwards.
void ControlPointPairSetC::Clear()
{
    GetImpl()->pairs.clear();
}

// Appends a copy, so later changes to the argument do not reach the set. Duplicates are kept as
// separate entries, and the order of adding sets the order of rows in the collocation. Growth of
// the vector can move the pairs, which ends the validity of references from At.
void ControlPointPairSetC::AddControlPointPair(const ControlPointPairC& pair)
{
    GetImpl()->pairs.push_back(*pair.GetImpl());
}

// Gives access to the stored pair itself, so changes through the reference alter the set. The
// index is not checked and must be below GetNumItems(); on an empty set no index is valid.
ControlPointPairC& ControlPointPairSetC::At(unsigned long index)
{
    return *static_cast<ControlPointPairC*>(GetImpl()->at(index).GetApiBase());
}

bool ControlPointPairSetC::IsEmpty()
{
    return GetImpl()->pairs.empty();
}

// Counts every pair whatever its status bits, so the number can differ from that of the pairs used
// for position or height.
unsigned long ControlPointPairSetC::GetNumItems() const
{
    return static_cast<unsigned long>(GetImpl()->pairs.size());
}

} // namespace CVT
