#include "Ccf/CCF_PPPConfigItem.h"

#include "Bss/Bss_Uti/BSS_UTI_Text.h"

namespace CCF {

PPPConfigItemC::PPPConfigItemC()
    : NetConfigItemC(DEFAULT_LOCAL_ADDRESS), m_uiPeerAddress(toAddress(DEFAULT_PEER_ADDRESS))
{
    setPort(DEFAULT_PORT);
}

void PPPConfigItemC::setDefault()
{
    *this = PPPConfigItemC();
}

void PPPConfigItemC::setUserName(const char* name)
{
    BSS::UTI::copyText(m_szUserName, name);
}

void PPPConfigItemC::setPassword(const char* password)
{
    BSS::UTI::copyText(m_szPassword, password);
}

} // namespace CCF
