#pragma once
// A framework or application record in a configuration set: the archive of
// (application number, key) in the set of a model's proxy, or in the active
// set when the proxy is empty.
#include "Ccf/CCF_ConfigBase.h"
#include "Cpi/CPI_Archive.h"

namespace ABL {

CPI::ConfigSetArchiveC ConfigSetRecord(unsigned long application, unsigned long key, CCF::ConfigSetProxyPtrT proxy);
// Loads the record: true when the set has it in `version`, ready to be read.
[[nodiscard]] bool LoadRecordOfVersion(CPI::ConfigSetArchiveC& archive, unsigned long version);

} // namespace ABL
