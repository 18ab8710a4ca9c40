/*
 * Loads and stores the two last used methods as a versioned configuration archive; Store writes
 * the line method before the arc method, and Load reads them in that order.
 */
#include "STO_RefLineConfigSet.h"

#include "Cpi/CPI_Archive.h"
#include "appframe/ABL_ConfigSetRecord.h"
#include "utilkit/UTL_LogManagement.h"

namespace STO {

// Resets the object first, so each early return leaves the defaults, 1 for lines and 2 for arcs,
// rather than older values.
void ManageReferenceConfigSetC::Load()
{
    *this = ManageReferenceConfigSetC();
    CPI::ConfigSetArchiveC archive(APPLICATION, ARCHIVE_PART);
    if (!ABL::LoadArchive(archive, "Reference line methods")) {
        return;
    }
    unsigned long version = 0;
    if (!archive.GetVersionNumber(&version) || version != VERSION) {
        // Another layout: its values are not the two methods in this order.
        UTL::LogManagementC::Log(__FILE__, __LINE__, UTL::LogManagementC::LEVEL_ASSERT,
                                 "Reference line archive (%lu, %lu) of version %lu not read: only version %lu is known\n",
                                 APPLICATION, ARCHIVE_PART, version, VERSION);
        return;
    }
    // Read through long variables to match the longs that Store writes; they start from the
    // defaults.
    long line = lineMethod;
    long arc = arcMethod;
    archive >> line >> arc;
    lineMethod = ManageReferenceLinesAccessorC::RefLineMethodT(line);
    arcMethod = ManageReferenceArcsAccessorC::RefArcMethodT(arc);
}

bool ManageReferenceConfigSetC::Store() const
{
    CPI::ConfigSetArchiveC archive(APPLICATION, ARCHIVE_PART);
    if (!archive.SetVersionNumber(VERSION)) {
        return false;
    }
    archive << long{lineMethod} << long{arcMethod};
    return archive.Store();
}

} // namespace STO
