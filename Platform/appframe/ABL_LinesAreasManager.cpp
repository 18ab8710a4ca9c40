#include "appframe/ABL_LinesAreasManager.h"

#include "Api/ODM_DbCodeDescriptor.h"
#include "Api/ODM_DbCodeDescriptorExtent.h"
#include "Api/ODM_DbCodeDescriptorIterator.h"
#include "Api/ODM_DbCodeInstance.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbFeature.h"
#include "Api/ODM_DbFeatureExtent.h"
#include "Api/ODM_DbGenericResult.h"
#include "Api/ODM_DbVariant.h"
#include "GMP_Area2D.h"
#include "GMP_Line.h"
#include "GMP_Point3D.h"
#include "GMP_Polyline2D.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_CodeConfigSet.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_EditTime.h"
#include "utilkit/UTL_TextTable.h"

#include <algorithm>
#include <string>

namespace ABL {

namespace {

// An open feature: the measurement job it was opened in (the count of
// measurement job changes then) and its unique id.
struct OpenFeatureT {
    unsigned long measJob = 0;
    unsigned long uniqueId = 0;
};

OpenFeatureT& openLine()
{
    static OpenFeatureT feature;
    return feature;
}

OpenFeatureT& openArea()
{
    static OpenFeatureT feature;
    return feature;
}

// Keys of a caller's block may not start with '_' (the job's own).
std::string pointKey(unsigned index) { return "P" + std::to_string(index); }

bool samePlace(const GMP::Point3DC& a, const GMP::Point3DC& b) { return a.GetX() == b.GetX() && a.GetY() == b.GetY(); }

// The feature `open` names, when it is of the measurement job; another
// measurement job closes it.
std::vector<ODM::DbFeatureRefC> openIn(OpenFeatureT& open)
{
    if (open.measJob != AppSystemInfoC::Instance()->GetMeasJobChanges()) {
        open = {};
    }
    JobHelperC job;
    ODM::DbDatabaseC* database = job.Open(JobHelperC::USAGE_MEAS_JOB);
    if (database == nullptr || open.uniqueId == 0) {
        return {};
    }
    return {ODM::DbFeatureExtentC(database, false).CreateRefForUniqueId(open.uniqueId)};
}

// The code id with the first number that names no feature of the job yet,
// the code id cut so that both fit a feature id.
StringC freeFeatureId(const StringC& codeId, ODM::DbDatabaseC* database)
{
    constexpr std::size_t maxFeatureId = 16;
    for (unsigned number = 1;; ++number) {
        StringC digits;
        (void)digits.Format(u"%u", number);
        const std::size_t room = maxFeatureId - digits.GetLength();
        const StringC id = StringC(codeId.View().substr(0, room)) + digits;
        if (DBCommonFunctionsC::CheckIfFeatureExistsRef(id, database, false).IsNull()) {
            return id;
        }
    }
}

bool openFeature(const StringC& codeId, unsigned char type, OpenFeatureT& open)
{
    if (codeId.IsEmpty()) {
        (void)ShowMessage(MsgDefC(LinesAreasManagerC::MSG_NO_CODE_CHOSEN, 0)); // acknowledged only
        return false;
    }
    JobHelperC job;
    ODM::DbDatabaseC* database = job.Open(JobHelperC::USAGE_MEAS_JOB);
    if (database == nullptr) {
        (void)ShowMessage(MsgDefC(LinesAreasManagerC::MSG_NO_SUCH_CODE, 0, codeId)); // acknowledged only
        return false;
    }
    TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        if (transaction.IsJoined()) {
            // The line is kept by its feature's number, which a caller's
            // transaction gives only at its commit: opened on its own only.
            return false;
        }
        ODM::DbCodeDescriptorRefC code;
        ODM::DbCodeDescriptorIteratorC each;
        ODM::DbCodeDescriptorExtentC(database, false).SetupIterator(nullptr, each);
        for (ODM::DbCodeDescriptorRefC candidate; code.IsNull() && each.Next(candidate);) {
            if (StringC(candidate->GetCodeId()) == codeId) {
                code = candidate;
            }
        }
        if (code.IsNull()) {
            (void)ShowMessage(MsgDefC(LinesAreasManagerC::MSG_NO_SUCH_CODE, 0, codeId)); // acknowledged only
            return false; // the transaction ends unwritten
        }
        ODM::DbFeatureC* feature = ODM::DbFeatureC::CreateFeature(database);
        feature->SetFeatureId(freeFeatureId(codeId, database).c_str());
        feature->SetFeatureType(type);
        feature->SetStoredPointKind(LinesAreasManagerC::KIND_MEASURED);
        feature->SetGeometryType(type == LinesAreasManagerC::FEATURE_AREA ? GMP::GeometryBaseC::eArea2D
                                                                          : GMP::GeometryBaseC::ePolyline2D);
        const double now = GUI::EditTimeCtrlC::GetActualTime();
        feature->SetCreationTime(now);
        feature->SetModificationTime(now);
        ODM::DbCodeInstanceC* instance = code->CreateCodeInstance(false);
        instance->SetOwner(ODM::DbFeatureRefC(feature));
        instance->SetLastEditTime(now);
        transaction.Checkpoint();
        const unsigned long uniqueId = feature->GetUniqueId();
        transaction.Commit();
        open = {AppSystemInfoC::Instance()->GetMeasJobChanges(), uniqueId};
        return true;
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        return false;
    }
}

// The points a block of a feature holds, in order.
std::vector<ODM::DbTechnicalPointRefC> pointsIn(const ODM::DbGenericResultC& block)
{
    std::vector<ODM::DbTechnicalPointRefC> points;
    for (ODM::DbVariantC value; block.GetVariant(pointKey(static_cast<unsigned>(points.size())).c_str(), value);) {
        points.push_back(value.GetTechPointRefVal());
    }
    return points;
}

// The places the geometry of `points` runs through, under one reference:
// in the local grid when the active coordinate system places every point
// there, else in the map's geographic frame, without the points it cannot
// place either; a place where the one before lies adds none.
std::vector<GMP::Point3DC> verticesOf(const std::vector<ODM::DbTechnicalPointRefC>& points)
{
    std::vector<GMP::Point3DC> places;
    for (const long frame : {DBCommonFunctionsC::DATUM_LOCAL_GRID, DBCommonFunctionsC::DATUM_GEOGRAPHIC}) {
        const bool geographic = frame == DBCommonFunctionsC::DATUM_GEOGRAPHIC;
        places.clear();
        for (const ODM::DbTechnicalPointRefC& point : points) {
            GMP::Point3DC place;
            if (DBCommonFunctionsC::GetPoint3dFromTechPointRef(point, place, frame, geographic)) {
                places.push_back(place);
            } else if (!geographic) {
                break; // not all of them in the grid
            }
        }
        if (geographic || places.size() == points.size()) {
            break;
        }
    }
    std::vector<GMP::Point3DC> vertices;
    for (const GMP::Point3DC& place : places) {
        if (!vertices.empty() && samePlace(vertices.back(), place)) {
            continue;
        }
        GMP::Point3DC vertex(vertices.empty() ? place.GetSpatialReference() : vertices.front().GetSpatialReference());
        vertex.SetCoords(place.GetX(), place.GetY(), place.GetZ());
        vertices.push_back(vertex);
    }
    return vertices;
}

// The geometry through `vertices`: a polyline, or an area of one ring that
// closes back to the first vertex (a later vertex at its place adds
// nothing); null with fewer vertices than it needs. False when the geometry
// library refuses a segment.
bool geometryOf(bool area, std::vector<GMP::Point3DC> vertices, GMP::RefCountPtrC<GMP::GeometryBaseC>& geometry)
{
    if (area && !vertices.empty()) {
        const GMP::Point3DC first = vertices.front();
        vertices.erase(std::remove_if(vertices.begin() + 1, vertices.end(),
                                      [&](const GMP::Point3DC& vertex) { return samePlace(vertex, first); }),
                       vertices.end());
    }
    geometry = nullptr;
    if (vertices.size() < (area ? 3u : 2u)) {
        return true;
    }
    const GMP::RefCountPtrC<GMP::SpatialReferenceC> reference = vertices.front().GetSpatialReference();
    GMP::RefCountPtrC<GMP::PolycurveC> curve;
    if (area) {
        curve = new GMP::Area2DC(reference);
    } else {
        curve = new GMP::Polyline2DC(reference);
    }
    for (std::size_t i = 1; i < vertices.size(); ++i) {
        GMP::LineC segment(reference);
        if (GMP::Failed(segment.Create(vertices[i - 1], vertices[i])) || GMP::Failed(curve->AddSegment(segment))) {
            return false;
        }
    }
    geometry = curve;
    return true;
}

long addPoint(const ODM::DbTechnicalPointRefC& point, const ODM::DbFeatureRefC& feature, bool area)
{
    try {
        if (!LinesAreasManagerC::TakesPoints(feature->GetStoredPointKind())) {
            return LinesAreasManagerC::ADD_SKIPPED;
        }
        ODM::DbGenericResultC block(*feature->GetGenericResult(LinesAreasManagerC::c_pointsBlock));
        std::vector<ODM::DbTechnicalPointRefC> points = pointsIn(block);
        ODM::DbVariantC reference(ODM::VariantC::VT_TechPointRef, point);
        block.SetVariant(pointKey(static_cast<unsigned>(points.size())).c_str(), reference);
        points.push_back(point);
        GMP::RefCountPtrC<GMP::GeometryBaseC> geometry;
        if (!geometryOf(area, verticesOf(points), geometry)) {
            return LinesAreasManagerC::ADD_FAILED; // nothing changed
        }
        feature->SetGenericResult(new ODM::DbGenericResultC(block));
        feature->SetGeometry(geometry);
        feature->SetModificationTime(GUI::EditTimeCtrlC::GetActualTime());
        return LinesAreasManagerC::ADD_ADDED;
    } catch (const ODM::DbErrorC&) {
        return LinesAreasManagerC::ADD_FAILED; // the block is full, or the job refused: left to the caller
    }
}

// The framework's line and area coding: a new feature of the code stored
// last as line or area code.
class CodingCmdC : public UTL::CommandI {
public:
    explicit CodingCmdC(bool area) : m_area(area) {}
    long Execute() override
    {
        CodeConfigSetC codes;
        (void)codes.LoadTempConfig(); // the temporary configuration always loads
        const bool opened = m_area ? LinesAreasManagerC::OpenArea(codes.GetLastStoredAreaCode())
                                   : LinesAreasManagerC::OpenLine(codes.GetLastStoredLineCode());
        return opened ? 0 : EXECUTE_REFUSED;
    }

private:
    bool m_area;
};

class LineCodingCmdC : public CodingCmdC {
public:
    LineCodingCmdC() : CodingCmdC(false) {}
};

class AreaCodingCmdC : public CodingCmdC {
public:
    AreaCodingCmdC() : CodingCmdC(true) {}
};

// Offered in no menu: the measuring screens run them.
const CommandFactoryC<LineCodingCmdC, LinesAreasManagerC::COMMAND_LINE_CODING, UTL::CommandI::TYPE_PLAIN,
                      UTL::TextTableC::NO_TEXT, UTL::TextTableC::NO_TEXT>
    g_lineCoding;
const CommandFactoryC<AreaCodingCmdC, LinesAreasManagerC::COMMAND_AREA_CODING, UTL::CommandI::TYPE_PLAIN,
                      UTL::TextTableC::NO_TEXT, UTL::TextTableC::NO_TEXT>
    g_areaCoding;

} // namespace

bool LinesAreasManagerC::OpenLine(const StringC& codeId) { return openFeature(codeId, FEATURE_LINE, openLine()); }
bool LinesAreasManagerC::OpenArea(const StringC& codeId) { return openFeature(codeId, FEATURE_AREA, openArea()); }
std::vector<ODM::DbFeatureRefC> LinesAreasManagerC::GetOpenLines() { return openIn(openLine()); }
std::vector<ODM::DbFeatureRefC> LinesAreasManagerC::GetOpenAreas() { return openIn(openArea()); }

void LinesAreasManagerC::CloseAll()
{
    openLine() = {};
    openArea() = {};
}

long LinesAreasManagerC::AddPointToLine(const ODM::DbTechnicalPointRefC& point, const ODM::DbFeatureRefC& line)
{
    return addPoint(point, line, false);
}

long LinesAreasManagerC::AddPointToArea(const ODM::DbTechnicalPointRefC& point, const ODM::DbFeatureRefC& area)
{
    return addPoint(point, area, true);
}

std::vector<ODM::DbTechnicalPointRefC> LinesAreasManagerC::GetPoints(const ODM::DbFeatureRefC& feature)
{
    const ODM::DbGenericResultC* block = feature->PeekGenericResult();
    return block != nullptr ? pointsIn(*block) : std::vector<ODM::DbTechnicalPointRefC>();
}

} // namespace ABL
