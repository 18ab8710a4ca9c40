#pragma once
// The one place through which text sets and fonts are registered and texts
// asked for. It keeps nothing itself: every request goes to an installed
// implementation, and without one each request has a fixed answer.
#include "Bss/Bss_Tsk/BSS_TSK_SysComponent.h"

namespace LOD::LNG {

class LangManagerImpI {
public:
    [[nodiscard]] virtual long addTextSet(unsigned long textSet, const char* path) = 0;
    [[nodiscard]] virtual long removeTextSets(unsigned long textSet) = 0;
    virtual const char16_t* getToken(unsigned long textSet, unsigned long token) = 0;
    [[nodiscard]] virtual long addFont(const char* path) = 0;
    virtual bool isLangSupported(const char* langCode) = 0;
    virtual bool isTextSetLoaded(const char* langCode, unsigned long textSet) = 0;

protected:
    ~LangManagerImpI() = default;
};

class LangManagerC : public BSS::TSK::SysComponentC {
public:
    // Without an implementation: RC_OK, RC_OK, "xx", RC_OK, true, false.
    [[nodiscard]] long addTextSet(unsigned long textSet, const char* path);
    [[nodiscard]] long removeTextSets(unsigned long textSet);
    const char16_t* getToken(unsigned long textSet, unsigned long token);
    [[nodiscard]] long addFont(const char* path);
    bool isLangSupported(const char* langCode);
    bool isTextSetLoaded(const char* langCode, unsigned long textSet);

    // The implementation must outlive its installation; null removes it.
    void setImpl(LangManagerImpI* impl) { m_impl = impl; }

private:
    LangManagerImpI* m_impl = nullptr;
};

} // namespace LOD::LNG
