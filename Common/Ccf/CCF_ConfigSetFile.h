#pragma once
// Reading and writing the records of a set file: slot 0 (identifier of the
// version record less the base identifier) holds the version 0, 1; every
// item lies in the slot of its identifier less the set's base identifier.
#include "Ccf/CCF_ConfigBase.h"

namespace CDT {
class SimpleIndexedFileC;
}

namespace CCF {

constexpr unsigned short SET_FILE_SLOTS = 300;

// One item of a set's table: how to reach it in the set, its record
// identifier and an older record read when that one is missing (0xFFFF: none).
template <class Set>
struct ConfigSetTableEntryT {
    CommonConfigTemplBaseC<Set>& (*item)(Set&);
    unsigned short id;
    unsigned short altId;
};

// Opens `path`, or creates it with SET_FILE_SLOTS slots when it does not exist.
[[nodiscard]] long openOrCreateSetFile(CDT::SimpleIndexedFileC& file);
// RC_OK for the version 0, 1; RC_IVVERSION for another version; RC_NOTOK
// when the record cannot be read.
[[nodiscard]] long readSetVersion(CDT::SimpleIndexedFileC& file, unsigned short slot);
[[nodiscard]] long writeSetVersion(CDT::SimpleIndexedFileC& file, unsigned short slot);
// True when the record was there and the item accepted it.
[[nodiscard]] bool readSetItem(CDT::SimpleIndexedFileC& file, unsigned short slot, ConfigBaseC& item);
[[nodiscard]] long writeSetItem(CDT::SimpleIndexedFileC& file, unsigned short slot, ConfigBaseC& item);

// Reads every item of the table; `read` is told which identifiers were read.
template <class Set, class Read>
void readSetItems(CDT::SimpleIndexedFileC& file, Set& set, const ConfigSetTableEntryT<Set>* table, Read read)
{
    const unsigned short base = set.getBaseId();
    for (const ConfigSetTableEntryT<Set>* entry = table; entry->item != nullptr; ++entry) {
        ConfigBaseC& item = entry->item(set);
        if (readSetItem(file, static_cast<unsigned short>(entry->id - base), item) ||
            (entry->altId != 0xFFFF && readSetItem(file, static_cast<unsigned short>(entry->altId - base), item))) {
            read(entry->id);
        }
    }
}

// Writes the version and every item; the first failure is the result, the
// remaining items are written all the same.
template <class Set>
[[nodiscard]] long writeSetItems(CDT::SimpleIndexedFileC& file, Set& set, const ConfigSetTableEntryT<Set>* table)
{
    const unsigned short base = set.getBaseId();
    long rc = writeSetVersion(file, 0);
    for (const ConfigSetTableEntryT<Set>* entry = table; entry->item != nullptr; ++entry) {
        const long written = writeSetItem(file, static_cast<unsigned short>(entry->id - base), entry->item(set));
        if (rc == 0) {
            rc = written;
        }
    }
    return rc;
}

// Runs `step` (get or activate) on every item of the table (any table whose
// entries reach their item through `item` and end with a null one); the
// first failure is the result, the remaining items are run all the same.
template <class Set, class Entry, class Step>
[[nodiscard]] long eachSetItem(Set& set, const Entry* table, Step step)
{
    long rc = 0;
    for (const Entry* entry = table; entry->item != nullptr; ++entry) {
        const long done = step(entry->item(set));
        if (rc == 0) {
            rc = done;
        }
    }
    return rc;
}

} // namespace CCF
