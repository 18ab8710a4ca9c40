#pragma once
// The workers behind the exported record operations, shared by the add,
// update and delete families.
#include "ODB/Odb_Dbs/St4/ST4_Records.h"
#include "ODB/Odb_Dbs/St4/ST4_Types.h"

// Copies a structure into its type's session image, with its key texts.
void ST4I_CopyIntoImage(ST4_RECTYPE type, const void* record);
// The add worker of every structure but points, features and sessions.
short ST4I_AddTyped(short handle, ST4_RECTYPE type, void* record);
short ST4I_AddSessionInfo(short handle, ST4_SESSIONINFO& record);
