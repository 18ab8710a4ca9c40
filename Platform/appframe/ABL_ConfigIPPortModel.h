#pragma once
// The framework's model of one network port's set-up (configuration item 17
// of the system set): client or server, the remote address and port,
// automatic connection, the interface and the local port. The IP port page
// (controller 428) edits it. Loaded and stored as ABL_ConfigItemModel.h
// says; the empty proxy stands for the current system set.
//
// Decisions of this stand-in:
// - SetNETPort(index) chooses a network port by its index, 0 to
//   NetConfigC::PORT_COUNT - 1 (the port numbers 6 to 8 minus 6, as its
//   callers pass them); another index is refused (false) and the choice
//   stays. Index 0 is chosen at first.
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
    CCF::NetConfigC::PortEntryT& GetPortEntry() { return Item().getPort(m_port + 1); }
    const CCF::NetConfigC::PortEntryT& GetPortEntry() const { return Item().getPort(m_port + 1); }

private:
    unsigned m_port = 0;
};

} // namespace ABL
