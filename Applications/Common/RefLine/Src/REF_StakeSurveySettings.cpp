#include "REF_StakeSurveySettings.h"

#include "REF_DbApplSettingsAccessor.h"
#include "REF_RefLineModel.h"

#include "STO_CrsKinds.h"
#include "STO_DbErrorReport.h"

#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbError.h"
#include "GMP_CircularArc.h"
#include "GMP_Line.h"
#include "GMP_Point3D.h"
#include "GMP_Result.h"
#include "GMP_Vector.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_TransactionManager.h"
#include "mathkit/MAT_Survey.h"

#include <cmath>

namespace REF {

namespace {

constexpr auto MSG_DB_SETTINGS = static_cast<STO::DbMessageT>(10010001);

const char* methodOf(int32_t task)
{
    switch (task) {
    case RefLineModelC::TASK_MEASURE_LINE:
    case RefLineModelC::TASK_MEASURE_ARC:
        return "Measure Points";
    case RefLineModelC::TASK_STAKE_LINE:
    case RefLineModelC::TASK_STAKE_ARC:
        return "Stakeout Points";
    case RefLineModelC::TASK_GRID_LINE:
    case RefLineModelC::TASK_GRID_ARC:
        return "Grid Stakeout";
    default:
        return nullptr;
    }
}

// The point's easting, northing and its height under the key of its kind.
using SetterT = void (DbApplSettingsAccessorC::*)(double);
struct PointKeysT {
    SetterT east, north, orthometric, ellipsoidal;
};

void writePoint(DbApplSettingsAccessorC& record, const PointKeysT& keys, const GMP::Point3DC& point)
{
    (record.*keys.east)(point.GetX());
    (record.*keys.north)(point.GetY());
    const auto reference = point.GetSpatialReference();
    if (reference == nullptr || std::isnan(point.GetZ())) {
        return;
    }
    if (reference->GetHeightKind() == STO::HEIGHT_ORTHOMETRIC) {
        (record.*keys.orthometric)(point.GetZ());
    } else if (reference->GetHeightKind() == STO::HEIGHT_ELLIPSOIDAL) {
        (record.*keys.ellipsoidal)(point.GetZ());
    }
}

// The id of a reference point: the stored text in mode 1, the entry's text
// in mode 0 (where `fromEntry` says the entry counts).
StringC pointId(bool stored, bool storedFound, const StringC& storedText, bool fromEntry,
                const RefLineModelC::PointEntryT& entry)
{
    if (stored) {
        return storedFound ? storedText : StringC();
    }
    return fromEntry ? entry.text : StringC();
}

void writeLine(DbApplSettingsAccessorC& record, const RefLineModelC& model)
{
    GMP::LineC line;
    if (!model.GetDefinedLine(line)) {
        return;
    }
    const bool stored = model.GetDefinitionMode() == RefLineModelC::MODE_STORED;
    StringC text;
    RefLineModelC::PointEntryT entry;
    bool found = model.GetStoredStartText(text);
    (void)model.GetStartEntry(entry);
    record.SetLineStartPtID(pointId(stored, found, text, true, entry).c_str());
    found = model.GetStoredEndText(text);
    (void)model.GetEndEntry(entry);
    const StringC endId = pointId(stored, found, text, model.GetLineMethod() == RefLineModelC::LM_TWO_POINTS, entry);
    if (!endId.IsEmpty()) {
        record.SetLineEndPtID(endId.c_str());
    }
    writePoint(record,
               {&DbApplSettingsAccessorC::SetLineStartEast, &DbApplSettingsAccessorC::SetLineStartNorth,
                &DbApplSettingsAccessorC::SetLineStartOrtHt, &DbApplSettingsAccessorC::SetLineStartEllHt},
               *line.GetFromPoint());
    writePoint(record,
               {&DbApplSettingsAccessorC::SetLineEndEast, &DbApplSettingsAccessorC::SetLineEndNorth,
                &DbApplSettingsAccessorC::SetLineEndOrtHt, &DbApplSettingsAccessorC::SetLineEndEllHt},
               *line.GetToPoint());
    record.SetLineLength(line.GetLength());
    record.SetLineAzimuth(MAT::SwitchMathSurveyAngle(line.GetDirection()));
    GMP::VectorC vector;
    if (GMP::Succeeded(line.GetFromPoint()->QueryVector(*line.GetToPoint(), vector)) &&
        !std::isnan(vector.GetInclination())) {
        record.SetLineGrade(vector.GetInclination());
    }
}

// The picked second point of the arc, moved onto the arc at its offset.
bool secondArcPoint(const RefLineModelC& model, double offset, GMP::Point3DC& point)
{
    ODM::DbTechnicalPointRefC reference;
    RefLineModelC::PointEntryT entry;
    if (model.GetDefinitionMode() == RefLineModelC::MODE_STORED) {
        (void)model.GetStoredSecondPoint(reference);
    } else if (model.GetArcMethod() == RefLineModelC::AM_THREE_POINTS && model.GetSecondEntry(entry)) {
        reference = entry.point;
    }
    if (reference.IsNull() || !ABL::DBCommonFunctionsC::MapTechPoint2GeoPoint(reference, point)) {
        return false;
    }
    GMP::CircularArcC unshifted;
    if (std::fabs(offset) > 1e-10 && model.GetUnshiftedArc(unshifted)) {
        GMP::Point3DC foot;
        double station = 0.0;
        GMP::Point3DC moved;
        if (GMP::Succeeded(unshifted.ProjectPointToCurve(point, GMP::CurveC::eProjAlongCurve, foot,
                                                         GMP::CurveC::eExtNone, &station, nullptr, nullptr)) &&
            GMP::Succeeded(unshifted.ComputePointAlongCurve(station, offset, moved, GMP::CurveC::eProjAlongCurve,
                                                            GMP::CurveC::eExtNone))) {
            moved.SetZ(point.GetZ());
            point = moved;
        }
    }
    return true;
}

void writeArc(DbApplSettingsAccessorC& record, const RefLineModelC& model)
{
    GMP::CircularArcC arc;
    if (!model.GetDefinedArc(arc)) {
        return;
    }
    const bool stored = model.GetDefinitionMode() == RefLineModelC::MODE_STORED;
    StringC text;
    RefLineModelC::PointEntryT entry;
    bool found = model.GetStoredStartText(text);
    (void)model.GetStartEntry(entry);
    record.SetArcPt1ID(pointId(stored, found, text, true, entry).c_str());
    found = model.GetStoredSecondText(text);
    (void)model.GetSecondEntry(entry);
    const StringC secondId =
        pointId(stored, found, text, model.GetArcMethod() == RefLineModelC::AM_THREE_POINTS, entry);
    if (!secondId.IsEmpty()) {
        record.SetArcPt2ID(secondId.c_str());
    }
    found = model.GetStoredEndText(text);
    (void)model.GetEndEntry(entry);
    record.SetArcPt3ID(pointId(stored, found, text, true, entry).c_str());
    writePoint(record,
               {&DbApplSettingsAccessorC::SetArcPt1East, &DbApplSettingsAccessorC::SetArcPt1North,
                &DbApplSettingsAccessorC::SetArcPt1OrtHt, &DbApplSettingsAccessorC::SetArcPt1EllHt},
               *arc.GetFromPoint());
    GMP::Point3DC second;
    if (secondArcPoint(model, record.GetRefOffset(), second)) {
        writePoint(record,
                   {&DbApplSettingsAccessorC::SetArcPt2East, &DbApplSettingsAccessorC::SetArcPt2North,
                    &DbApplSettingsAccessorC::SetArcPt2OrtHt, &DbApplSettingsAccessorC::SetArcPt2EllHt},
                   second);
    }
    writePoint(record,
               {&DbApplSettingsAccessorC::SetArcPt3East, &DbApplSettingsAccessorC::SetArcPt3North,
                &DbApplSettingsAccessorC::SetArcPt3OrtHt, &DbApplSettingsAccessorC::SetArcPt3EllHt},
               *arc.GetToPoint());
    record.SetArcRadius(arc.GetRadius());
}

} // namespace

bool StoreRefLineSettings(const RefLineModelC* model, const ODM::DbApplicationRefC& application)
{
    if (model == nullptr || application.IsNull()) {
        return false;
    }
    const char* method = methodOf(model->GetTask());
    if (method == nullptr) {
        return false;
    }
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        DbApplSettingsAccessorC record;
        record.AttachApplSettings(application.operator->());
        record.SetMethod(method);
        const bool line = model->IsLineTask();
        record.SetRefLineType(line ? "Line" : "Arc");
        StringC name;
        if (model->GetDefinitionMode() == RefLineModelC::MODE_STORED &&
            (line ? model->GetStoredLineName(name) : model->GetStoredArcName(name))) {
            record.SetRefLineID(name.c_str());
        }
        if (line) {
            record.SetRefOffset(model->GetLineOffset());
            record.SetRefShift(model->GetShiftAlong());
            record.SetRefRotate(model->GetRotation());
            writeLine(record, *model);
        } else {
            record.SetRefOffset(model->GetArcOffset());
            writeArc(record, *model);
        }
        record.SetRefHtOffset(model->GetHeightShift());
        transaction.Checkpoint();
        transaction.Commit();
        return true;
    } catch (const ODM::DbErrorC& error) {
        STO::ReportDbError(error, __FILE__, __LINE__, MSG_DB_SETTINGS);
        transaction.HandleError(error, false);
        return false;
    }
}

} // namespace REF
