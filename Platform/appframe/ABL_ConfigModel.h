#pragma once
// The model of a configuration page: the configuration set it works on and
// whether the page changed it. Page models derive from it and load and
// store their part of the set.
//
// Decisions of this stand-in:
// - An empty proxy stands for the current user set; a page that edits
//   another set gives its proxy.
// - LoadConfigData and StoreConfigData are the derived models' (virtual
//   here); a plain model has nothing to load or store and answers true.
// - SendUpdateNotification tells the model's observers (GetUpdateSubject)
//   that its values were changed from outside the page, with event
//   NC_UPDATE.
// - Reference counted like every screen model (GUI_Model.h).
#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Ccf/CCF_ConfigBase.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_Model.h"

namespace ABL {

class ConfigModelC : public GUI::ModelC {
public:
    static constexpr unsigned short NC_UPDATE = 1;

    ConfigModelC() = default;
    explicit ConfigModelC(const CCF::ConfigSetProxyPtrT& proxy) : m_proxy(proxy) {}

    virtual void SendUpdateNotification() { m_updateSubject.Notify(NC_UPDATE, 0); }
    OBS::SubjectC* GetUpdateSubject() { return &m_updateSubject; }

    CCF::ConfigSetProxyPtrT GetConfigSetProxy() const { return m_proxy; }
    void SetConfigSetProxy(const CCF::ConfigSetProxyPtrT& proxy) { m_proxy = proxy; }

    [[nodiscard]] virtual bool LoadConfigData() { return true; }
    [[nodiscard]] virtual bool StoreConfigData() { return true; }

private:
    CCF::ConfigSetProxyPtrT m_proxy;
    OBS::SubjectC m_updateSubject;
};

} // namespace ABL
