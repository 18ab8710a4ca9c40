#pragma once
// A brute-force model of what the record layer does for technical points
// kept as copies in the in-memory storage: the filters it tests on the
// records (point id, status, coordinate class, and lists of filters) and the
// sort keys by unique id, point id, time stamp, and creator application
// then time stamp. Other filters keep their
// own object test.
#include "ODM_MemoryStorage.h"

namespace OdmTest {

// Models the technical points of `storage` (which keeps copies of abstract
// and technical points).
void modelTechnicalPoints(MemoryStorageC& storage);

}  // namespace OdmTest
