#pragma once
// A configuration model over one item of the user set: the framework's page
// models of single items derive from it.
//
// Decisions of this stand-in:
// - The model holds the whole item, so a store keeps what the model does
//   not show.
// - LoadConfigData reads the item of the model's set (empty proxy: the
//   current set); on failure the model holds the item's defaults and
//   answers false. StoreConfigData activates the item in that set (checked,
//   written, stored and announced as the configuration does); false, with
//   the set unchanged, when it is refused.
#include "Cpi/CPI_ResultCodes.h"
#include "appframe/ABL_ConfigModel.h"

namespace ABL {

template <class ItemT>
class ConfigItemModelC : public ConfigModelC {
public:
    using ConfigModelC::ConfigModelC;

    [[nodiscard]] bool LoadConfigData() override
    {
        if (m_item.get(GetConfigSetProxy()) == CPI::RC_OK) {
            return true;
        }
        m_item.setDefault();
        return false;
    }
    [[nodiscard]] bool StoreConfigData() override { return m_item.activate(GetConfigSetProxy(), true) == CPI::RC_OK; }

protected:
    ItemT& Item() { return m_item; }
    const ItemT& Item() const { return m_item; }

private:
    ItemT m_item;
};

} // namespace ABL
