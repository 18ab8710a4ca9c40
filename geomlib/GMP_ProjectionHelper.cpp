#include "GMP_ProjectionHelper.h"

#include "GMP_CoordSysDef.h"
#include "GMP_Envelope.h"
#include "GMP_GeoTransformationSet.h"
#include "GMP_Numeric.h"
#include "GMP_Point3D.h"
#include "GMP_Result.h"
#include "GMP_SpatialReference.h"

#include "CVT_Converter.h"
#include "CVT_Ellipsoid.h"
#include "CVT_Error.h"
#include "CVT_GeoidModel.h"
#include "CVT_LocalGrid.h"
#include "CVT_Projection.h"
#include "CVT_ProjectionParamImpl.h"
#include "CVT_TESSELModel.h"
#include "CVT_TransformationSet.h"

#include "os/ConfinedName.h"

#include <array>
#include <string>
#include <utility>

namespace GMP {

namespace {

constexpr double kProjectionPi = 3.141592653589793;
// Grid file paths are limited to this buffer, terminator included.
constexpr std::size_t kGridFilePathBuffer = 260;

// What a prepared converter depends on besides the kinds handed to each
// conversion: the set's definition, the projected reference's ellipsoid,
// projection and models, and the grid file directories.
struct PreparationKeyT {
    uint64_t setRevision = 0;
    uint64_t projectedRevision = 0;
    std::string geoidDirectory;
    std::string tesselDirectory;

    bool operator==(const PreparationKeyT&) const = default;
};

struct ProcessConverterT {
    std::shared_ptr<CVT::ConverterC> converter;
    PreparationKeyT key;
};

// The converters of the last two preparations, the latest first: a
// conversion between two grids of different projections needs one of each.
using ProcessConvertersT = std::array<ProcessConverterT, 2>;

// Never destroyed: the library's unload step drops the converters in it, and
// may run after the static objects of this file are gone.
ProcessConvertersT& Process()
{
    static ProcessConvertersT* process = new ProcessConvertersT();
    return *process;
}

bool g_deviceConversions = false;

// The directory, a separator unless it ends in one, the file name. Host
// paths: the separator is a forward slash; no directory is the working
// directory. The file name comes with the stored model: it must name a file
// in the directory (os/ConfinedName.h), and the path must fit the buffer.
bool JoinGridPath(const char* directory, const char* fileName, std::string& path)
{
    std::string root = directory[0] != '\0' ? directory : "./";
    if (root.back() == '\\') {
        root.back() = '/';
    } else if (root.back() != '/') {
        root += '/';
    }
    return OS::confineName(root, fileName, kGridFilePathBuffer - 1, path) == nullptr && path.size() < kGridFilePathBuffer;
}

std::string ReadDirectory(const CoordSysDefI& definition, bool geoid)
{
    char buffer[kGridFilePathBuffer] = {};
    const int32_t result = geoid ? definition.GetGeoidDirectory(buffer, sizeof buffer)
                                 : definition.GetTESSELDirectory(buffer, sizeof buffer);
    return Succeeded(result) ? std::string(buffer) : std::string();
}

// The set's definition with the projected side's ellipsoid and projection
// and its grid models, their files found in the active directories.
int32_t BuildDefinition(const GeoTransformationSetC& set, const ProjectedCoordinateSystemC* projected,
                        const PreparationKeyT& key, CVT::TransformationSetC& definition)
{
    definition = set.GetTransformationSet();
    definition.SetProjection(projected != nullptr ? projected->GetProjection() : nullptr);
    definition.SetReferenceEllipsoid(projected != nullptr ? projected->GetReferenceEllipsoid() : nullptr);
    if (projected == nullptr) {
        return S_OK;
    }
    std::string path;
    if (const CVT::GeoidModelC* model = projected->GetGeoidModel()) {
        if (!JoinGridPath(key.geoidDirectory.c_str(), model->GetFileName(), path)) {
            return E_INVALIDARG;
        }
        CVT::GeoidModelC copy(*model);
        copy.SetFileName(path.c_str());
        definition.SetGeoidModel(&copy);
    }
    if (const CVT::TESSELModelC* model = projected->GetTESSELModel()) {
        if (!JoinGridPath(key.tesselDirectory.c_str(), model->GetFileName(), path)) {
            return E_INVALIDARG;
        }
        CVT::TESSELModelC copy(*model);
        copy.SetFileName(path.c_str());
        definition.SetTESSELModel(&copy);
    }
    return S_OK;
}

// A converter for the set with the projected reference's ellipsoid,
// projection and models: a process converter prepared for the same, or
// (with device conversions on, or none prepared) a new one.
int32_t PrepareConverter(const GeoTransformationSetC& set, const ProjectedCoordinateSystemC* projected, bool device,
                         std::shared_ptr<CVT::ConverterC>& converter)
{
    PreparationKeyT key;
    key.setRevision = set.GetRevision();
    if (projected != nullptr) {
        key.projectedRevision = projected->GetRevision();
        if (projected->GetGeoidModel() != nullptr || projected->GetTESSELModel() != nullptr) {
            const RefCountPtrC<CoordSysDefI> active = GetActiveCoordSysDef();
            key.geoidDirectory = ReadDirectory(*active, true);
            key.tesselDirectory = ReadDirectory(*active, false);
        }
    }
    ProcessConvertersT& process = Process();
    if (!device) {
        for (ProcessConverterT& recent : process) {
            if (recent.converter && recent.key == key) {
                if (&recent != &process.front()) {
                    std::swap(recent, process.front());
                }
                converter = process.front().converter;
                return S_OK;
            }
        }
    }

    // A converter in use by other helpers is never prepared again under
    // them, and a failed preparation is remembered nowhere.
    try {
        CVT::TransformationSetC definition;
        const int32_t built = BuildDefinition(set, projected, key, definition);
        if (Failed(built)) {
            return built;
        }
        auto prepared = std::make_shared<CVT::ConverterC>();
        prepared->InitializeFromTransformationSet(definition);
        if (!device) {
            process.back() = std::move(process.front());
            process.front() = ProcessConverterT{prepared, key};
        }
        converter = std::move(prepared);
    } catch (const CVT::ErrorC&) {
        return GMP_E_SPATIAL_REFERENCE;
    }
    return S_OK;
}

} // namespace

struct ProjectionHelperDataC {
    // The converter Init prepared: a shared process converter or, with
    // device conversions on, one of the helper's own. Null until an Init
    // succeeds.
    std::shared_ptr<CVT::ConverterC> converter;
    // Only between two grids of different projections: takes points out of
    // the from grid into the geographic coordinates of its datum, from where
    // `converter` takes them into the to grid. A converter carries one
    // projection.
    std::shared_ptr<CVT::ConverterC> outOfGrid;
    RefCountPtrC<SpatialReferenceC> from;
    RefCountPtrC<SpatialReferenceC> to;
};

ProjectionHelperC::ProjectionHelperC() : m_data(std::make_unique<ProjectionHelperDataC>()) {}

ProjectionHelperC::ProjectionHelperC(const ProjectionHelperC& other)
    : m_data(std::make_unique<ProjectionHelperDataC>(*other.m_data))
{
}

ProjectionHelperC& ProjectionHelperC::operator=(const ProjectionHelperC& other)
{
    *m_data = *other.m_data;
    return *this;
}

ProjectionHelperC::~ProjectionHelperC() = default;

int32_t ProjectionHelperC::Init(const RefCountPtrC<SpatialReferenceC>& from, const RefCountPtrC<SpatialReferenceC>& to,
                                const GeoTransformationSetC& set)
{
    if (!from || !to) {
        return E_INVALIDARG;
    }
    if (!CanProject(from, to, set)) {
        return E_FAIL;
    }
    m_data->from = from;
    m_data->to = to;
    m_data->converter.reset();
    m_data->outOfGrid.reset();

    const auto* fromGrid = dynamic_cast<const ProjectedCoordinateSystemC*>(from.Get());
    const auto* toGrid = dynamic_cast<const ProjectedCoordinateSystemC*>(to.Get());
    const bool device = g_deviceConversions;
    std::shared_ptr<CVT::ConverterC> outOfGrid;
    if (fromGrid != nullptr && toGrid != nullptr &&
        !IsProjectionEqual(fromGrid->GetProjection(), toGrid->GetProjection())) {
        const int32_t prepared = PrepareConverter(set, fromGrid, device, outOfGrid);
        if (Failed(prepared)) {
            return prepared;
        }
    }
    std::shared_ptr<CVT::ConverterC> converter;
    const int32_t prepared = PrepareConverter(set, toGrid != nullptr ? toGrid : fromGrid, device, converter);
    if (Failed(prepared)) {
        return prepared;
    }
    m_data->converter = std::move(converter);
    m_data->outOfGrid = std::move(outOfGrid);
    return S_OK;
}

int32_t ProjectionHelperC::Project(Point3DC& point)
{
    if (!m_data->from || !m_data->to || !m_data->converter || point.IsEmpty()) {
        return E_FAIL;
    }
    const double x = point.GetX();
    const double y = point.GetY();
    const double z = point.GetZ();
    const bool noHeight = IsNAN(z) != 0;
    SDI::CoordinateReferenceSystemC source = m_data->from->GetCoordinateReferenceSystem();
    SDI::CoordinateReferenceSystemC target = m_data->to->GetCoordinateReferenceSystem();
    if (noHeight) {
        source.SetHeightKind(SDI::CoordinateReferenceSystemC::HeightKindT(0));
        target.SetHeightKind(SDI::CoordinateReferenceSystemC::HeightKindT(0));
    }
    // The converter takes northing (or latitude) first.
    const double in[3] = {y, x, noHeight ? 0.0 : z};
    double out[3] = {0.0, 0.0, 0.0};
    float undulation = 0.0F;
    bool undulationValid = false;
    try {
        if (m_data->outOfGrid) {
            // Geographic with ellipsoidal heights: each grid's own geoid
            // model takes its heights to and from them.
            SDI::CoordinateReferenceSystemC between(SDI::CoordinateReferenceSystemC::CoordSystemKindT(2),
                                                    source.GetDatumKind(),
                                                    SDI::CoordinateReferenceSystemC::HeightKindT(noHeight ? 0 : 1));
            double geographic[3] = {0.0, 0.0, 0.0};
            m_data->outOfGrid->Convert2(in, source, undulation, undulationValid, between, geographic);
            undulation = 0.0F;
            undulationValid = false;
            m_data->converter->Convert2(geographic, between, undulation, undulationValid, target, out);
        } else {
            m_data->converter->Convert2(in, source, undulation, undulationValid, target, out);
        }
    } catch (const CVT::ErrorC&) {
        return GMP_E_SPATIAL_REFERENCE;
    }
    point.SetCoords(out[1], out[0], noHeight ? z : out[2]);
    return point.SetSpatialReference(m_data->to);
}

int32_t ProjectionHelperC::Project(const Point3DC& in, Point3DC& out)
{
    out = in;
    return Project(out);
}

RefCountPtrC<SpatialReferenceC> ProjectionHelperC::GetFromSpatialReference() const
{
    return m_data->from;
}

RefCountPtrC<SpatialReferenceC> ProjectionHelperC::GetToSpatialReference() const
{
    return m_data->to;
}

void ProjectionHelperC::UseDeviceConversions(bool use)
{
    g_deviceConversions = use;
}

void ProjectionHelperC::UnInitialize()
{
    Process() = ProcessConvertersT();
}

bool ProjectionHelperC::IsDatumEqual(const CVT::EllipsoidC* a, const CVT::EllipsoidC* b)
{
    if (a == nullptr || b == nullptr) {
        return a == nullptr && b == nullptr;
    }
    return a->GetFlattening() == b->GetFlattening() && a->GetSemiMajorAxis() == b->GetSemiMajorAxis();
}

bool ProjectionHelperC::IsProjectionEqual(const CVT::ProjectionC* a, const CVT::ProjectionC* b)
{
    if (a == nullptr || b == nullptr) {
        return a == nullptr && b == nullptr;
    }
    return a->GetProjectionParameters()->GetImpl()->sameAs(*b->GetProjectionParameters()->GetImpl());
}

bool ProjectionHelperC::CanProject(const RefCountPtrC<SpatialReferenceC>& from,
                                   const RefCountPtrC<SpatialReferenceC>& to, const GeoTransformationSetC& set)
{
    if (!from || !to) {
        return false;
    }
    if (from->IsEqual(to)) {
        return true;
    }
    const RefCountPtrC<SpatialReferenceC> setFrom = set.GetFromSpatialReference();
    const RefCountPtrC<SpatialReferenceC> setTo = set.GetToSpatialReference();
    if (!setFrom || !setTo) {
        return true;
    }
    const CVT::EllipsoidC* eF = from->GetReferenceEllipsoid();
    const CVT::EllipsoidC* eT = to->GetReferenceEllipsoid();
    const CVT::EllipsoidC* eSF = setFrom->GetReferenceEllipsoid();
    const CVT::EllipsoidC* eST = setTo->GetReferenceEllipsoid();
    const int32_t kF = from->GetDatumKind();
    const int32_t kT = to->GetDatumKind();
    if (kF == 1 && kT == 1 && !IsDatumEqual(eF, eT)) {
        return false;
    }
    if (kF == kT || kF == 2 || kT == 2) {
        return true;
    }
    // One WGS84 and one local datum: both ellipsoids must be the set's.
    return (IsDatumEqual(eF, eSF) || IsDatumEqual(eF, eST)) && (IsDatumEqual(eT, eST) || IsDatumEqual(eT, eSF));
}

bool ProjectionHelperC::CheckSpatialReference(const RefCountPtrC<SpatialReferenceC>& a,
                                              const RefCountPtrC<SpatialReferenceC>& b)
{
    if (!a || !b) {
        return false;
    }
    if (a->GetType() != SpatialReferenceC::eUnknown && b->GetType() != SpatialReferenceC::eUnknown) {
        return a->IsEqual(b);
    }
    return a->GetCoordinateReferenceSystem().IsEqual(b->GetCoordinateReferenceSystem());
}

int32_t ProjectionHelperC::CreateProjectedCoordinateSystem(const EnvelopeC& area,
                                                            RefCountPtrC<SpatialReferenceC>& result)
{
    const RefCountPtrC<SpatialReferenceC> areaReference = area.GetSpatialReference();
    if (!areaReference) {
        return E_INVALIDARG;
    }
    Point3DC centre;
    if (Failed(area.GetCenterPoint(centre)) || centre.IsEmpty()) {
        return E_INVALIDARG;
    }
    RefCountPtrC<ProjectedCoordinateSystemC> system = new ProjectedCoordinateSystemC();
    int32_t set = system->SetReferenceEllipsoid(areaReference->GetReferenceEllipsoid());
    if (Failed(set)) {
        return set;
    }

    // Zone width: half the larger extent (the Y extent on a tie or a NaN),
    // a little more, at most pi.
    const double dx = area.GetDeltaX();
    const double dy = area.GetDeltaY();
    double width = (dx > dy) ? dx : dy;
    width = width / 2.0 + 1e-10;
    if (width > kProjectionPi) {
        width = kProjectionPi;
    }
    const CVT::ProjectionC projection = CVT::LocalTransverseMercator(centre.GetY(), centre.GetX(), width);
    if (Failed(set = system->SetProjection(&projection))) {
        return set;
    }
    result = system.Get();
    return S_OK;
}

} // namespace GMP
