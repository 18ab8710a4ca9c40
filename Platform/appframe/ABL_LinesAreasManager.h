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
//   feature type FEATURE_LINE (1) or FEATURE_AREA (2), stored point kind
//   KIND_MEASURED (1: measured points join it), creation time now, and a
//   code instance of its code owned by the feature (owner type 3). Its
//   points are kept in order in its generic result block (type
//   "CodedPoints"), under "P0", "P1", ... as technical-point references;
//   the block's 4096 bytes hold a few hundred points, and a point that no
//   longer fits is refused (ADD_FAILED) and the line stays as it was.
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
//   left to the caller's transaction). The callers' "first" argument is
//   not taken: every point joins each open feature once, in order.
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
    static constexpr const char* c_pointsBlock = "CodedPoints";
    // "%s: no code of this id in the job" (code id).
    static constexpr unsigned long MSG_NO_SUCH_CODE = 8507;
    // "No line or area code was chosen".
    static constexpr unsigned long MSG_NO_CODE_CHOSEN = 8508;

    enum AddResultT : long { ADD_FAILED = 0, ADD_SKIPPED = 1, ADD_ADDED = 2 };

    LinesAreasManagerC() = delete;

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
