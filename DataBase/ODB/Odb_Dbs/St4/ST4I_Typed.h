#pragma once
// The workers behind the exported record operations, shared by the add,
// update and delete families.
#include "ODB/Odb_Dbs/St4/ST4_Records.h"
#include "ODB/Odb_Dbs/St4/ST4_Types.h"

namespace ODM {
class PositionC;
}
namespace SDI {
class GPSMeasDataImplC;
}

// Copies a structure into its type's session image, with its key texts.
void ST4I_CopyIntoImage(ST4_RECTYPE type, const void* record);
// The add worker of every structure but points, features and sessions.
[[nodiscard]] short ST4I_AddTyped(short handle, ST4_RECTYPE type, void* record);
// Whether that worker keeps the release of the type in the job's release
// table (before the record's first add).
bool ST4I_AddKeepsRelease(ST4_RECTYPE type);
[[nodiscard]] short ST4I_AddSessionInfo(short handle, ST4_SESSIONINFO& record);
// The name rule of a type (code list, coordinate systems, vectors) among the
// records other than `own`: 0, or 3340 when another record breaks it.
[[nodiscard]] short ST4I_UniqueAmongOthers(ST4_RECTYPE type, void* record, std::uint32_t own);
// The update worker of every structure but points, sessions and features.
[[nodiscard]] short ST4I_UpdateTyped(short handle, ST4_RECTYPE type, void* record);
// Copies the type's session image into a structure (the stored record read
// last), with its key texts taken apart.
void ST4I_CopyFromImage(ST4_RECTYPE type, void* record);
// Point infos, coordinates and the pair of both.
[[nodiscard]] short ST4I_AddPoint(short handle, ST4_RECTYPE type, void* record, const SDI::GPSMeasDataImplC* raw,
                                  const ODM::PositionC* position);
// The delete worker of every structure but points, sessions and features;
// and of those three (sessions, point infos, coordinates).
[[nodiscard]] short ST4I_DeleteTyped(short handle, ST4_RECTYPE type, void* record);
[[nodiscard]] short ST4I_DeletePoint(short handle, ST4_RECTYPE type, void* record);
