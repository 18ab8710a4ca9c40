/*
 * Passes each text and font request on to the installed implementation. The pointer is read anew,
 * without a lock, on every call, so setImpl must not run alongside a request.
 */
#include "Lod/LOD_LNG_LangManager.h"

#include "Cpi/CPI_ResultCodes.h"

namespace LOD::LNG {

long LangManagerC::addTextSet(unsigned long textSet, const char* path)
{
    // Without an implementation success means nothing was registered.
    return m_impl ? m_impl->addTextSet(textSet, path) : CPI::RC_OK;
}

long LangManagerC::removeTextSets(unsigned long textSet)
{
    return m_impl ? m_impl->removeTextSets(textSet) : CPI::RC_OK;
}

const char16_t* LangManagerC::getToken(unsigned long textSet, unsigned long token)
{
    return m_impl ? m_impl->getToken(textSet, token) : u"xx";
}

long LangManagerC::addFont(const char* path)
{
    return m_impl ? m_impl->addFont(path) : CPI::RC_OK;
}

bool LangManagerC::isLangSupported(const char* langCode)
{
    // Without an implementation every language counts as supported, yet isTextSetLoaded reports no
    // text set as loaded.
    return m_impl ? m_impl->isLangSupported(langCode) : true;
}

bool LangManagerC::isTextSetLoaded(const char* langCode, unsigned long textSet)
{
    return m_impl ? m_impl->isTextSetLoaded(langCode, textSet) : false;
}

} // namespace LOD::LNG
