/*
 * Reads look only at the item's first entry and fall back to false or 0, while both setters go
 * through Entry(), so only writing can add an entry.
 */
#include "appframe/ABL_ConfigExportToJobModel.h"

namespace ABL {

bool ConfigExportToJobModelC::IsDeviceUsed() const
{
    return !Item().getItems().empty() && Item().getItems().front().isActive();
}

void ConfigExportToJobModelC::SetDeviceUsed(bool used)
{
    Entry().setActive(used);
}

unsigned char ConfigExportToJobModelC::GetPort() const
{
    return Item().getItems().empty() ? 0 : Item().getItems().front().getPort();
}

void ConfigExportToJobModelC::SetPort(unsigned char port)
{
    Entry().setPort(port);
}

// The reference points into the vector, so use it before the entries change again.
CCF::ExportJobConfigItemC& ConfigExportToJobModelC::Entry()
{
    std::vector<CCF::ExportJobConfigItemC>& entries = Item().getItems();
    if (entries.empty()) {
        entries.emplace_back();
    }
    return entries.front();
}

} // namespace ABL
