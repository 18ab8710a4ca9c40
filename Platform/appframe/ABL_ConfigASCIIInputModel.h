#pragma once
// The framework's model of the ASCII input (configuration item 2013): the
// serial device whose text records fill annotations 1 to 4.
//
// Decisions of this stand-in:
// - The model holds the whole item, so a store keeps what the model does
//   not show (patterns' texts, trigger).
// - External input of annotation n (1 to 4) is pattern n being active: an
//   active pattern fills that annotation from the device.
// - LoadConfigData reads the item of the model's set (empty proxy: the
//   current set); on failure the model holds the item's defaults and
//   answers false. StoreConfigData activates the item in that set (checked,
//   written, stored and announced as the configuration does); false, with
//   the set unchanged, when it is refused.
#include "Ccf/CCF_AsciiInputConfig.h"
#include "appframe/ABL_ConfigModel.h"

namespace ABL {

class ConfigASCIIInputModelC : public ConfigModelC {
public:
    using ConfigModelC::ConfigModelC;

    [[nodiscard]] bool LoadConfigData() override;
    [[nodiscard]] bool StoreConfigData() override;

    bool IsDeviceUsed() const { return m_item.isEnabled(); }
    void SetDeviceUsed(bool used) { m_item.setEnabled(used); }
    unsigned char GetPort() const { return m_item.getPort(); }
    void SetPort(unsigned char port) { m_item.setPort(port); }
    // Annotation 1 to 4; false for any other number.
    bool IsExternalInput(unsigned annotation) const;
    void SetExternalInput(unsigned annotation, bool external);

private:
    CCF::AsciiInputConfigC m_item;
};

} // namespace ABL
