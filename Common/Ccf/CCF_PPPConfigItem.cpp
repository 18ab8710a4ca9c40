#include "Ccf/CCF_PPPConfigItem.h"

#include <cstring>

namespace CCF {

namespace {
void copyText(char* destination, const char* source)
{
    std::strncpy(destination, source != nullptr ? source : "", PPPConfigItemC::TEXT_LENGTH);
    destination[PPPConfigItemC::TEXT_LENGTH] = '\0';
}
} // namespace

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
    copyText(m_szUserName, name);
}

void PPPConfigItemC::setPassword(const char* password)
{
    copyText(m_szPassword, password);
}

} // namespace CCF
