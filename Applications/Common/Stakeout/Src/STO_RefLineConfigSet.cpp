#include "STO_RefLineConfigSet.h"

#include "Cpi/CPI_Archive.h"

namespace STO {

void ManageReferenceConfigSetC::Load()
{
    *this = ManageReferenceConfigSetC();
    CPI::ConfigSetArchiveC archive(APPLICATION, ARCHIVE_PART);
    if (!archive.Load()) {
        return;
    }
    unsigned long version = 0;
    if (archive.GetVersionNumber(&version) && version != VERSION) {
        return; // another layout: the defaults
    }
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
