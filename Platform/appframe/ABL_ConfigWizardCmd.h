#pragma once
// A command that answers a question about a configuration set (the
// real-time mode, the prediction): run by id, it works on the set the
// framework gives it.
//
// Decision of this stand-in: the proxy is empty (the current set) unless
// the one who runs the command gives the set it works on, as the
// configuration wizard does with the set it edits.
#include "Ccf/CCF_CommonConfigSetProxy.h"
#include "Ccf/CCF_ConfigBase.h"
#include "utilkit/UTL_Command.h"

namespace ABL {

class ConfigWizardCmdC : public UTL::CommandI {
public:
    CCF::ConfigSetProxyPtrT GetConfigSetProxy() const { return m_proxy; }
    void SetConfigSetProxy(const CCF::ConfigSetProxyPtrT& proxy) { m_proxy = proxy; }

private:
    CCF::ConfigSetProxyPtrT m_proxy;
};

} // namespace ABL
