#pragma once
// The lines and areas open for coding in the measurement job: the
// framework's line coding (command 39) and area coding (command 40) open
// one for the code stored last as line or area code (ABL_CodeConfigSet.h);
// the points measured next are added to every open line and area, in the
// order they are stored.
//
// Decisions of this stand-in:
// - A line or an area is a feature of the job: feature id the code id
//   with the first number that names no feature yet ("FENCE1", "FENCE2";
//   the code id cut so that both fit 16 characters: feature ids are unique
//   in a job),
//   feature type FEATURE_LINE (1) or FEATURE_AREA (2), geometry type 4
//   (polyline) or 6 (area), stored point kind KIND_MEASURED (1: measured
//   points join it), creation time now, and a code instance of its code
//   owned by the feature (owner type 3). Its points are kept in order in
//   its generic result block (type "CodedPoints"), under "P0", "P1", ...
//   as technical-point references; the block's 4096 bytes hold a few
//   hundred points, and a point that no longer fits is refused
//   (ADD_FAILED) and the line stays as it was.
// - Features of stored point kind 1 or 2 take points (TakesPoints); others
//   are skipped (ADD_SKIPPED).
// - Each point added writes the feature's geometry anew from all its
//   points, with the point in the same transaction: a line is a polyline
//   through them in order, an area one ring through them that closes back
//   to its first point. The geometry lies in the local grid when the
//   active coordinate system places every point there, else in the map's
//   geographic frame (ABL_DBCommonFunctions.h), without the points that
//   have no place there either; a point at the place of the one before it
//   (in an area: of the first) adds no vertex. A line of fewer than two
//   vertices and an area of fewer than three have no geometry yet. The
//   maps draw the geometry of every feature of the job, open or closed
//   (ABL_FeatureLayer.h).
// - One line and one area are open at a time: the command opens a new one
//   in place of the one open before, which keeps its points. Opening needs
//   the code in the job's code list; a command that cannot open tells why
//   in a message box and answers EXECUTE_REFUSED. The open features belong
//   to the measurement job they were opened in: once another job is the
//   measurement job (AppSystemInfoC::GetMeasJobChanges), they are closed,
//   also when the first is chosen again.
// - AddPointToLine / AddPointToArea append in the caller's transaction
//   (which must be active) and answer ADD_ADDED, ADD_SKIPPED for a feature
//   that takes no point of this kind, or ADD_FAILED (a job-database error,
//   left to the caller's transaction, or a geometry the geometry library
//   refuses). Every point joins each open feature once, in order.
// - Callable from the presentation task only.
#include "Api/ODM_DbFeatureRef.h"
#include "Api/ODM_DbTechnicalPointRef.h"
#include "utilkit/String.h"

#include <vector>

namespace ODM {
class DbDatabaseC;
}

namespace ABL {

class LinesAreasManagerC {
public:
    static constexpr long COMMAND_LINE_CODING = 39;
    static constexpr long COMMAND_AREA_CODING = 40;
    static constexpr unsigned char FEATURE_LINE = 1;
    static constexpr unsigned char FEATURE_AREA = 2;
    static constexpr long KIND_MEASURED = 1;
    // The second kind that takes points; this system opens no feature of it.
    static constexpr long KIND_OTHER_TAKING = 2;
    static constexpr const char* c_pointsBlock = "CodedPoints";
    // "%s: no code of this id in the job" (code id).
    static constexpr unsigned long MSG_NO_SUCH_CODE = 8507;
    // "No line or area code was chosen".
    static constexpr unsigned long MSG_NO_CODE_CHOSEN = 8508;

    enum AddResultT : long { ADD_FAILED = 0, ADD_SKIPPED = 1, ADD_ADDED = 2 };

    LinesAreasManagerC() = delete;

    [[nodiscard]] static constexpr bool TakesPoints(long storedPointKind)
    {
        return storedPointKind == KIND_MEASURED || storedPointKind == KIND_OTHER_TAKING;
    }

    // Opens a new line (area) of the code in the measurement job; false,
    // told in a message box, when it cannot. Inside a transaction the task
    // began already it opens nothing and answers false, without a box: the
    // line is kept by its feature's number, which that commit gives.
    [[nodiscard]] static bool OpenLine(const StringC& codeId);
    [[nodiscard]] static bool OpenArea(const StringC& codeId);
    // The open features of the measurement job (none or one each).
    [[nodiscard]] static std::vector<ODM::DbFeatureRefC> GetOpenLines();
    [[nodiscard]] static std::vector<ODM::DbFeatureRefC> GetOpenAreas();
    static void CloseAll();

    [[nodiscard]] static long AddPointToLine(const ODM::DbTechnicalPointRefC& point, const ODM::DbFeatureRefC& line);
    [[nodiscard]] static long AddPointToArea(const ODM::DbTechnicalPointRefC& point, const ODM::DbFeatureRefC& area);
    // (A point joins all open lines and areas through
    // MeasResultsC::AddPointToOpenLines and AddPointToOpenAreas.)

    // The points of a line or an area, in order (a read of the caller's
    // transaction).
    [[nodiscard]] static std::vector<ODM::DbTechnicalPointRefC> GetPoints(const ODM::DbFeatureRefC& feature);
};

} // namespace ABL
