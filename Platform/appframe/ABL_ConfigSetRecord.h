#pragma once
// A framework or application record in a configuration set: the archive of
// (application number, key) in the set of a model's proxy, or in the active
// set when the proxy is empty.
#include "Ccf/CCF_ConfigBase.h"
#include "Cpi/CPI_Archive.h"

#include <string_view>

namespace ABL {

CPI::ConfigSetArchiveC ConfigSetRecord(unsigned long application, unsigned long key, CCF::ConfigSetProxyPtrT proxy);
// Whether a user set is active: a model made before the configurator has
// activated one (a plug-in's, made as the library loads) has nothing to
// read yet, and asking would be a fault of the configuration's own.
[[nodiscard]] bool IsUserSetActive();
// Loads the record: true when the set has it in `version`, ready to be read.
[[nodiscard]] bool LoadRecordOfVersion(CPI::ConfigSetArchiveC& archive, unsigned long version);

// Loads an application's archive: true when it is ready to be read. A
// record that is there but damaged or unreadable is noted on the message
// log (what it holds and why), so that the loss is seen while the caller
// goes on with its defaults; a missing file or record is no failure
// to note (nothing kept yet).
[[nodiscard]] bool LoadArchive(CPI::ArchiveC& archive, const char* what);

// The user set of the RAM disk named `name`: the configurator's proxy on
// its current sets when it is the active one, else a fresh proxy loaded
// with it (for a screen that shows or edits the set before it becomes
// active); null without such a set, without configurator or when the set
// cannot be read.
[[nodiscard]] CCF::ConfigSetProxyPtrT ConfigSetProxyByName(std::u16string_view name);
// Makes the set named `name` the active user set (the active one named
// again is taken as done); false without such a set or configurator, or
// when the configurator refuses (it reports why on the message log).
[[nodiscard]] bool ActivateConfigSetByName(std::u16string_view name);

// What became of a copy of a set.
enum class SetCopyT {
    COPIED,
    NO_NAME,   // the new name is empty
    NAME_USED, // a user set has the new name already
    NO_SET,    // no user set has the source's name
    FAILED,    // the set's files could not be copied
};
// Copies the user set named `source`, its items and its records, into a
// new user set named `name` (cut to the longest name a set may have).
[[nodiscard]] SetCopyT CopyConfigSetByName(std::u16string_view source, std::u16string_view name);

} // namespace ABL
