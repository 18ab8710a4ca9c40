#include "appframe/ABL_ConfigASCIIInputModel.h"

#include "Cpi/CPI_ResultCodes.h"

namespace ABL {

bool ConfigASCIIInputModelC::LoadConfigData()
{
    if (m_item.get(GetConfigSetProxy()) == CPI::RC_OK) {
        return true;
    }
    m_item.setDefault();
    return false;
}

bool ConfigASCIIInputModelC::StoreConfigData()
{
    return m_item.activate(GetConfigSetProxy(), true) == CPI::RC_OK;
}

bool ConfigASCIIInputModelC::IsExternalInput(unsigned annotation) const
{
    return annotation >= 1 && annotation <= CCF::AsciiInputConfigC::PATTERN_COUNT &&
           m_item.getPattern(annotation).active;
}

void ConfigASCIIInputModelC::SetExternalInput(unsigned annotation, bool external)
{
    if (annotation >= 1 && annotation <= CCF::AsciiInputConfigC::PATTERN_COUNT) {
        m_item.getPattern(annotation).active = external;
    }
}

} // namespace ABL
