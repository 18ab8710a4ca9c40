/*
 * Takes over a zero-terminated list of point ids as the filter's own copy.
 */
#include "appframe/ABL_DMPointFilterSetting.h"

namespace ABL {

void DMPointFilterSettingC::SetReferencesToShow(const unsigned long* references)
{
    m_references.clear();
    // {7, 9, 0} gives 7 and 9; null gives none.
    for (const unsigned long* reference = references; reference != nullptr && *reference != 0; ++reference) {
        m_references.push_back(*reference);
    }
}

} // namespace ABL
