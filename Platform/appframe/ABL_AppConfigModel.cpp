#include "appframe/ABL_AppConfigModel.h"

namespace ABL {

void AppConfigModelC::SetDisplayMask(const StringC& mask)
{
    m_displayMask = StringC(mask.View().substr(0, MAX_DISPLAY_MASK));
}

} // namespace ABL
