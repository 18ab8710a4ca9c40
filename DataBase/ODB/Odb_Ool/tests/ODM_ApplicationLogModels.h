#pragma once
// What the record layer does for the kinds an application logs, for the
// in-memory storage: measurements, point results, free codes and feature
// results selected by their application (the parent filters the record
// layer applies compare the application's unique id) and ordered by
// application and time under their time keys.
#include "ODM_MemoryStorage.h"

#include "ODB/Odb_Ool/ODM_d_Ref_Any.h"

#include <cstdint>

namespace OdmTest {

// The unique id a reference names, 0 for none.
inline uint32_t walkedUniqueId(const ODM::d_Ref_AnyC& reference)
{
    return reference.get_object_id().get_unique_id();
}

// Keeps the four kinds as copies in `storage` with their models.
void modelApplicationLogs(MemoryStorageC& storage);

} // namespace OdmTest
