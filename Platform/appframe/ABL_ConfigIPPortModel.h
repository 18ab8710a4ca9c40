#pragma once
// The framework's model of one network port's set-up (configuration item 17
// of the system set): client or server, the remote address and port,
// automatic connection, the interface and the local port. The IP port page
// (controller 428) edits it. Loaded and stored as ABL_ConfigItemModel.h
// says; the empty proxy stands for the current system set.
//
// Decisions of this stand-in:
// - SetNETPort(index) chooses network port 1 to NetConfigC::PORT_COUNT (its
//   callers pass the port number minus 6); another index is refused (false)
//   and the choice stays. Port 1 is chosen at first.
// - The model holds the item of all three ports; a store writes them all,
//   so what the page does not show is kept.
#include "Ccf/CCF_NetConfig.h"
#include "appframe/ABL_ConfigItemModel.h"

namespace ABL {

class ConfigIPPortModelC : public ConfigItemModelC<CCF::NetConfigC> {
public:
    using ConfigItemModelC::ConfigItemModelC;

    [[nodiscard]] bool SetNETPort(unsigned index);
    unsigned GetNETPort() const { return m_port; }
    // The set-up of the chosen port.
    CCF::NetConfigC::PortEntryT& GetPortEntry() { return Item().getPort(m_port); }
    const CCF::NetConfigC::PortEntryT& GetPortEntry() const { return Item().getPort(m_port); }

private:
    unsigned m_port = 1;
};

} // namespace ABL
