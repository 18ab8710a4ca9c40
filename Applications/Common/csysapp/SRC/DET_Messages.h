#pragma once
// The determination's message boxes, one table: each message's number, box
// type, text token (text application 10030) and answers. A query (type 2,
// answers 12) answered with 8 (no) leaves its action undone.
#include "utilkit/String.h"

namespace CVT {
class ErrorC;
}
namespace ODM {
class DbErrorC;
}

namespace DET {

enum DetMessageT {
    MSG_OVERWRITE_SYSTEM,      // 6100
    MSG_OVERWRITE_TRANSFORMATION, // 6101
    MSG_GEOID_MISSING,         // 6102
    MSG_GRID_MISSING,          // 6103
    MSG_GEOID_FILE_NOT_FOUND,  // 6104, the file name
    MSG_GRID_FILE_NOT_FOUND,   // 6104, the file name
    MSG_GEOID_ELLIPSOID,       // 6105
    MSG_GRID_UNUSABLE,         // 6106
    MSG_DELETE_PAIR,           // 6107
    MSG_NO_PAIR_USED,          // 6108, the error's text
    MSG_POINT_USED_TWICE,      // 6109
    MSG_SOURCE_NOT_WGS84,      // 6110
    MSG_DESTINATION_NOT_LOCAL, // 6111
    MSG_OUTSIDE_PROJECTION,    // 6112, a point id or the error's text
    MSG_OUTSIDE_TESSEL,        // 6113
    MSG_OUTSIDE_GEOID,         // 6114
    MSG_POINT_NOT_CONVERTED,   // 6119
    MSG_POINT_NOT_IN_JOB,      // 6120
    MSG_PROJECTION_RESERVED,   // 6121
    MSG_DATUM_RESERVED,        // 6122
    MSG_UPDATE_SYSTEM,         // 6123
    MSG_GEOID_DATUM,           // 6125
    MSG_CHOOSE_BOTH_POINTS,    // 6115
    MSG_CHOOSE_POINT,          // 6117
    MSG_ENTER_ROTATION,        // 6118
    MSG_ENTER_HEIGHT_SCALE,    // 6126
    MSG_ENTER_GRID_SCALE,      // 6127
};

constexpr long ANSWER_NO = 8;
constexpr unsigned long MSG_NO_AZIMUTH = 5508;

// The answer of the box.
long ShowDetMessage(DetMessageT message, unsigned long textAppId);
long ShowDetMessage(DetMessageT message, unsigned long textAppId, const StringC& insert);
// The framework's short messages of a name refused (ABL::MSG_NAME_USED, a
// reserved name) or missing (ABL::MSG_NO_VALUE), each with its insert.
void ShowNameMessage(unsigned long number, const StringC& insert);
// A short message of the application without insert (5508).
void ShowAppMessage(unsigned long number);
// The framework's error boxes of the conversion library and of the job
// database (number 9997).
void ShowCvtError(const CVT::ErrorC& error);
// A determination's conversion error: its message by the error's kind
// (51 to 55, with the error's text), the framework's box for any other.
void ShowDeterminationError(const CVT::ErrorC& error, unsigned long textAppId);
void ShowDbError(const ODM::DbErrorC& error);

} // namespace DET
