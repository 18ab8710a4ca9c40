#pragma once
// What the framework asks of a configuration page: load its data when it
// opens, store it when it is left with CONT.
//
// Decisions of this stand-in:
// - SaveChanges(force) stores (StoreConfigData) when the page's model is
//   modified, and with force also when it is not. It answers true when
//   nothing needed storing or the store succeeded; a successful store
//   leaves the model unmodified, a failed one leaves it modified.
// - A page without a model has nothing to store unless forced.
#include "uikit/GUI_Model.h"

namespace ABL {

class ConfigControllerI {
public:
    virtual ~ConfigControllerI() = default;

    [[nodiscard]] virtual bool LoadConfigData() = 0;
    [[nodiscard]] virtual bool StoreConfigData() = 0;
    [[nodiscard]] bool SaveChanges(bool force)
    {
        GUI::ModelC* model = GetConfigModel();
        if (!force && (model == nullptr || !model->IsModified())) {
            return true;
        }
        if (!StoreConfigData()) {
            return false;
        }
        if (model != nullptr) {
            model->Modified(false);
        }
        return true;
    }

protected:
    virtual GUI::ModelC* GetConfigModel() const = 0;
};

} // namespace ABL
