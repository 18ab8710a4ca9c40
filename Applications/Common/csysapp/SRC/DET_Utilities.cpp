#include "DET_Utilities.h"

#include "DET_Kinds.h"

#include "DET_Messages.h"

#include "Api/ODM_DbControlPointPair.h"
#include "CVT_ControlPointPair.h"
#include "CVT_Converter.h"
#include "CVT_Error.h"
#include "CVT_GeoidModel.h"
#include "CVT_TESSELModel.h"
#include "CVT_TransformationControlPoint.h"
#include "CVT_TransformationSet.h"
#include "Cdt/Cdt_Fil/CDT_FIL_PathMap.h"
#include "Cpi/CPI_Sensor.h"
#include "SDI_Position.h"
#include "utilkit/UTL_TextConvert.h"

#include <cstring>
#include <string>

namespace DET {

namespace {

constexpr int CVT_CLASSIC = 2;
constexpr int CVT_ONE_STEP = 3;
constexpr int CVT_TWO_STEP = 4;
constexpr long ERR_OUTSIDE_PROJECTION = 21;
constexpr long ERR_OUTSIDE_GEOID = 54;
constexpr long ERR_OUTSIDE_GEOID_FILE = 61;
constexpr long ERR_OUTSIDE_TESSEL_FILE = 71;

void takePosition(CVT::TransformationControlPointC& point, const SDI::PositionC& position)
{
    point.SetCoordinateReferenceSystem(position.GetCRS());
    point.SetCoordinatePoint(position.GetCoords());
}

void toHeightKind(CVT::ConverterC& converter, bool orthometric, SDI::PositionC& position)
{
    const int kind = position.GetCRS().GetHeightKind();
    if (orthometric) {
        if (kind != HEIGHT_ORTHOMETRIC) {
            (void)converter.Transform2OrthoHgt(position); // a failure throws; the result is the position's kind
        }
    } else if (kind != HEIGHT_ELLIPSOIDAL) {
        (void)converter.Transform2EllipsHgt(position);
    }
}

ODM::DbTransformationControlPointC dbPoint(const CVT::TransformationControlPointC& from)
{
    ODM::DbTransformationControlPointC point;
    point.SetCoordinateReferenceSystem(*from.GetCoordinateReferenceSystem().GetImpl());
    point.SetCoordinatePoint(*from.GetCoordinatePoint().GetImpl());
    point.SetCoordinateQuality(*from.GetCoordinateQuality().GetImpl());
    point.SetCoordinateClass(from.GetCoordinateClass());
    point.SetPointId(from.GetPointId());
    return point;
}

} // namespace

bool UtilitiesC::FindGeoidFile(const char* name, char* path) const
{
    return findFile(CPI::ftGeoid, name, path);
}

bool UtilitiesC::FindTESSELFile(const char* name, char* path) const
{
    return findFile(CPI::ftTESSEL, name, path);
}

void UtilitiesC::ResolveModelFiles(CVT::TransformationSetC& set) const
{
    char path[PATH_CHARS + 1];
    if (CVT::GeoidModelC* geoid = set.GetGeoidModel()) {
        (void)FindGeoidFile(geoid->GetFileName(), path); // not found: an empty path
        geoid->SetFileName(path);
    }
    if (CVT::TESSELModelC* grid = set.GetTESSELModel()) {
        (void)FindTESSELFile(grid->GetFileName(), path);
        grid->SetFileName(path);
    }
}

bool UtilitiesC::findFile(unsigned char fileKind, const char* name, char* path) const
{
    if (path != nullptr) {
        path[0] = '\0';
    }
    if (name == nullptr) {
        return false;
    }
    CPI::SensorC* sensor = CPI::SensorC::GetInstance();
    if (sensor == nullptr) {
        return false; // no drive paths without the receiver's interface
    }
    for (unsigned char device : {CPI::deviceSystemMemory, CPI::devicePcCard}) {
        char directory[CDT::FIL::PathMapC::PATH_CAPACITY] = {};
        if (!sensor->GetPath(device, fileKind, directory)) {
            return false;
        }
        std::string full;
        if (!CDT::FIL::PathMapC::confineName(directory, name, full)) {
            return false; // the same name is refused on every drive
        }
        if (full.size() > PATH_CHARS) {
            return false;
        }
        if (UTL::FileExists(full.c_str())) {
            if (path != nullptr) {
                std::memcpy(path, full.c_str(), full.size() + 1);
            }
            return true;
        }
    }
    return false;
}

bool UtilitiesC::PreparePair(unsigned long textAppId, bool orthometric, const CVT::TransformationSetC& system,
                             CVT::ControlPointPairC& pair) const
{
    const bool used = pair.GetStatus() != 0;
    StringC pointId;
    try {
        CVT::ConverterC converter;
        converter.InitializeFromTransformationSet(system);

        CVT::TransformationControlPointC source = pair.GetSourcePoint();
        pointId = StringC(source.GetPointId());
        SDI::PositionC sourcePosition = ControlPointPosition(source);
        if (used && (sourcePosition.GetCRS().GetSystemKind() == SYS_NO_PLAN ||
                     sourcePosition.GetCRS().GetHeightKind() == HEIGHT_NONE)) {
            (void)ShowDetMessage(MSG_POINT_NOT_CONVERTED, textAppId, pointId);
            return false;
        }
        SDI::PositionC wgs;
        converter.Convert2WGS84CartesianPosition(sourcePosition, wgs);
        takePosition(source, wgs);
        pair.SetSourcePoint(source);

        CVT::TransformationControlPointC destination = pair.GetDestinationPoint();
        pointId = StringC(destination.GetPointId());
        SDI::PositionC destinationPosition = ControlPointPosition(destination);
        const int systemKind = destinationPosition.GetCRS().GetSystemKind();
        const int heightKind = destinationPosition.GetCRS().GetHeightKind();
        const int kind = static_cast<int>(system.GetKind());
        if (kind == CVT_CLASSIC) {
            if (systemKind == SYS_NO_PLAN || heightKind == HEIGHT_NONE) {
                if (used) {
                    (void)ShowDetMessage(MSG_OUTSIDE_PROJECTION, textAppId, pointId);
                    return false;
                }
            }
            if (systemKind == SYS_CARTESIAN && destinationPosition.GetCRS().GetDatumKind() == DATUM_LOCAL) {
                return true;
            }
            SDI::PositionC ellipsoidal;
            converter.Convert2LocalEllipsoidalPosition(destinationPosition, ellipsoidal);
            toHeightKind(converter, orthometric, ellipsoidal);
            if (converter.GetGeoidModel() != nullptr && ellipsoidal.GetCRS().GetHeightKind() == HEIGHT_ORTHOMETRIC) {
                CVT::TransformationSetC withoutGeoid(system);
                withoutGeoid.SetGeoidModel(nullptr);
                converter.InitializeFromTransformationSet(withoutGeoid);
                ellipsoidal.SetUndulationMemento(SDI::UndulationMementoC());
            }
            SDI::PositionC cartesian;
            converter.Convert2LocalCartesianPosition(ellipsoidal, cartesian);
            takePosition(destination, cartesian);
            const CVT::TESSELModelC* grid = converter.GetTESSELModel();
            if (grid != nullptr && static_cast<long>(grid->GetModelKind()) == TESSEL_KIND_1) {
                cartesian.SetUndulationMemento(SDI::UndulationMementoC());
                SDI::PositionC back;
                converter.Convert2WGS84CartesianPosition(cartesian, back);
                destination.SetCoordinatePoint(back.GetCoords());
            }
            pair.SetDestinationPoint(destination);
            return true;
        }
        if (kind == CVT_ONE_STEP || kind == CVT_TWO_STEP) {
            if (systemKind == SYS_NO_PLAN) {
                if ((pair.GetStatus() & USED_FOR_POSITION) == 0) {
                    return true;
                }
                (void)ShowDetMessage(MSG_OUTSIDE_PROJECTION, textAppId, pointId);
                return false;
            }
            if (heightKind == HEIGHT_NONE && (pair.GetStatus() & USED_FOR_HEIGHT) != 0) {
                (void)ShowDetMessage(MSG_OUTSIDE_PROJECTION, textAppId, pointId);
                return false;
            }
            SDI::PositionC grid;
            converter.Convert2LocalGridPosition(destinationPosition, grid);
            toHeightKind(converter, orthometric, grid);
            takePosition(destination, grid);
            pair.SetDestinationPoint(destination);
            return true;
        }
        return false;
    } catch (const CVT::ErrorC& error) {
        if (!used) {
            return true;
        }
        switch (error.GetKind()) {
        case ERR_OUTSIDE_PROJECTION: (void)ShowDetMessage(MSG_OUTSIDE_PROJECTION, textAppId, pointId); break;
        case ERR_OUTSIDE_GEOID:
        case ERR_OUTSIDE_GEOID_FILE: (void)ShowDetMessage(MSG_OUTSIDE_GEOID, textAppId, pointId); break;
        case ERR_OUTSIDE_TESSEL_FILE: (void)ShowDetMessage(MSG_OUTSIDE_TESSEL, textAppId, pointId); break;
        default: ShowCvtError(error); break;
        }
        return false;
    }
}

ODM::DbControlPointPairC* UtilitiesC::MakeDbPair(const CVT::ControlPointPairC& pair) const
{
    auto* record = new ODM::DbControlPointPairC;
    record->ModifyStatus(static_cast<std::uint8_t>(pair.GetStatus()), 0);
    record->SetSourcePoint(dbPoint(pair.GetSourcePoint()));
    record->SetDestinationPoint(dbPoint(pair.GetDestinationPoint()));
    record->SetDestinationResidual(*pair.GetDestinationResidual().GetImpl());
    return record;
}

} // namespace DET
