/*
 * Writes the settings of a line or arc reference into the job database, attached to one
 * application record. StoreRefLineSettings checks its input, opens a transaction, sets the general
 * fields and hands over to writeLine or writeArc. Both fetch the computed geometry from the model
 * and pass its points through writePointId and writePoint, which find the right setters in a
 * PointKeysT table. The reference offset must be in the record before writeArc runs, because the
 * arc's second point is shifted by the value read back from it.
 */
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

// Line and arc variants share a method text; the reference type field tells them apart. Null marks
// a task without settings, which StoreRefLineSettings refuses before a transaction is opened.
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

// One point of the reference in the record: its id (the stored text in
// mode 1; in mode 0 the entry's text where the method takes the point from
// its entry) and its easting, northing and height under the key of the
// height's kind.
using IdSetterT = void (DbApplSettingsAccessorC::*)(DbApplSettingsAccessorC::WideT);
using SetterT = void (DbApplSettingsAccessorC::*)(double);
using StoredTextT = bool (RefLineModelC::*)(StringC&) const;
using EntryT = bool (RefLineModelC::*)(RefLineModelC::PointEntryT&) const;
// Member pointers let writePointId and writePoint serve line and arc points alike. The four
// coordinate setters have the same type, so two swapped in a table would still compile and fill
// the wrong fields.
struct PointKeysT {
    StoredTextT storedText;
    EntryT entry;
    IdSetterT id;
    // An empty id is written too.
    bool idAlways;
    SetterT east, north, orthometric, ellipsoidal;
};

// The definition mode decides first: with a stored reference, fromEntry has no effect. Otherwise a
// false fromEntry leaves the id empty, and idAlways decides whether the empty text is written or
// the field stays untouched. A line end not defined by two points is such a case: LINE_END has
// idAlways false, so no end id is set.
void writePointId(DbApplSettingsAccessorC& record, const PointKeysT& keys, const RefLineModelC& model,
                  bool fromEntry)
{
    StringC id;
    if (model.GetDefinitionMode() == RefLineModelC::MODE_STORED) {
        (void)(model.*keys.storedText)(id); // an empty text is no id
    } else if (fromEntry) {
        RefLineModelC::PointEntryT entry;
        (void)(model.*keys.entry)(entry); // a typed id names its point without a job point too
        id = entry.text;
    }
    if (keys.idAlways || !id.IsEmpty()) {
        (record.*keys.id)(id.c_str());
    }
}

void writePoint(DbApplSettingsAccessorC& record, const PointKeysT& keys, const GMP::Point3DC& point)
{
    (record.*keys.east)(point.GetX());
    (record.*keys.north)(point.GetY());
    // Easting and northing are set by now; a point without a spatial reference or with a NaN
    // height ends here with no height field set.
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

using RecordT = DbApplSettingsAccessorC;
using ModelT = RefLineModelC;
constexpr PointKeysT LINE_START = {&ModelT::GetStoredStartText, &ModelT::GetStartEntry, &RecordT::SetLineStartPtID,
                                   true, &RecordT::SetLineStartEast, &RecordT::SetLineStartNorth,
                                   &RecordT::SetLineStartOrtHt, &RecordT::SetLineStartEllHt};
constexpr PointKeysT LINE_END = {&ModelT::GetStoredEndText, &ModelT::GetEndEntry, &RecordT::SetLineEndPtID,
                                 false, &RecordT::SetLineEndEast, &RecordT::SetLineEndNorth,
                                 &RecordT::SetLineEndOrtHt, &RecordT::SetLineEndEllHt};
constexpr PointKeysT ARC_FIRST = {&ModelT::GetStoredStartText, &ModelT::GetStartEntry, &RecordT::SetArcPt1ID,
                                  true, &RecordT::SetArcPt1East, &RecordT::SetArcPt1North,
                                  &RecordT::SetArcPt1OrtHt, &RecordT::SetArcPt1EllHt};
constexpr PointKeysT ARC_SECOND = {&ModelT::GetStoredSecondText, &ModelT::GetSecondEntry, &RecordT::SetArcPt2ID,
                                   false, &RecordT::SetArcPt2East, &RecordT::SetArcPt2North,
                                   &RecordT::SetArcPt2OrtHt, &RecordT::SetArcPt2EllHt};
constexpr PointKeysT ARC_THIRD = {&ModelT::GetStoredEndText, &ModelT::GetEndEntry, &RecordT::SetArcPt3ID,
                                  true, &RecordT::SetArcPt3East, &RecordT::SetArcPt3North,
                                  &RecordT::SetArcPt3OrtHt, &RecordT::SetArcPt3EllHt};

void writeLine(DbApplSettingsAccessorC& record, const RefLineModelC& model)
{
    GMP::LineC line;
    // The end points dereferenced below rely on this check. When it fails, the caller still
    // commits the general fields.
    if (!model.GetDefinedLine(line)) {
        return;
    }
    writePointId(record, LINE_START, model, true);
    writePointId(record, LINE_END, model, model.GetLineMethod() == RefLineModelC::LM_TWO_POINTS);
    writePoint(record, LINE_START, *line.GetFromPoint());
    writePoint(record, LINE_END, *line.GetToPoint());
    record.SetLineLength(line.GetLength());
    // The geometry gives a mathematical direction, counter-clockwise from east, while the record
    // takes a survey azimuth, clockwise from north: a line running east has direction 0 and
    // azimuth pi/2.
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
        (void)model.GetStoredSecondPoint(reference); // none leaves the reference null: no point below
    } else if (model.GetArcMethod() == RefLineModelC::AM_THREE_POINTS && model.GetSecondEntry(entry)) {
        reference = entry.point;
    }
    // False makes writeArc leave out the second point's coordinates; its id may already be in the
    // record.
    if (reference.IsNull() || !ABL::DBCommonFunctionsC::MapTechPoint2GeoPoint(reference, point)) {
        return false;
    }
    GMP::CircularArcC unshifted;
    // The picked point belongs to the arc before its offset. Projection gives its station, and the
    // point at that station and the offset lies on the shifted arc: picked at station 15 with
    // offset 2, it ends up at station 15, 2 beside the unshifted arc. Offsets up to 1e-10 count as
    // zero. If a step fails, the point stays where it was picked and is still used.
    if (std::fabs(offset) > 1e-10 && model.GetUnshiftedArc(unshifted)) {
        GMP::Point3DC foot;
        double station = 0.0;
        GMP::Point3DC moved;
        if (GMP::Succeeded(unshifted.ProjectPointToCurve(point, GMP::CurveC::eProjAlongCurve, foot,
                                                         GMP::CurveC::eExtNone, &station, nullptr, nullptr)) &&
            GMP::Succeeded(unshifted.ComputePointAlongCurve(station, offset, moved, GMP::CurveC::eProjAlongCurve,
                                                            GMP::CurveC::eExtNone))) {
            // The shift is horizontal only, so the picked point's height is carried over.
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
    writePointId(record, ARC_FIRST, model, true);
    writePointId(record, ARC_SECOND, model, model.GetArcMethod() == RefLineModelC::AM_THREE_POINTS);
    writePointId(record, ARC_THIRD, model, true);
    writePoint(record, ARC_FIRST, *arc.GetFromPoint());
    GMP::Point3DC second;
    if (secondArcPoint(model, record.GetRefOffset(), second)) {
        writePoint(record, ARC_SECOND, second);
    }
    writePoint(record, ARC_THIRD, *arc.GetToPoint());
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
    // Declared outside the try block so that the handler can still use it after a database error.
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        DbApplSettingsAccessorC record;
        record.AttachApplSettings(application.operator->());
        record.SetMethod(method);
        const bool line = model->IsLineTask();
        record.SetRefLineType(line ? "Line" : "Arc");
        StringC name;
        // Only a stored reference has a name to record; without one the id field is not set.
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
            // Must come before writeArc, which reads this offset back from the record. Shift and
            // rotation are set for lines only.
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
