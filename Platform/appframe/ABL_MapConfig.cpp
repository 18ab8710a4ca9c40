/*
 * Keeps the datum view in one process-wide atomic, so different threads can read and set it.
 */
#include "appframe/ABL_MapConfig.h"

#include <atomic>

namespace ABL {

namespace {

std::atomic<long> s_datumView{MapConfigC::DV_WGS84};

} // namespace

bool MapConfigC::SetDatumView(long view)
{
    if (view != DV_WGS84 && view != DV_LocalGrid) {
        return false;
    }
    s_datumView = view;
    return true;
}

long MapConfigC::GetDatumView()
{
    return s_datumView;
}

} // namespace ABL
