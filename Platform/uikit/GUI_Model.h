#pragma once
// Screen models and the screens' hold on them.
//
// Decisions of this toolkit:
// - A model is reference counted through UTL::RefCounterC (a model derives
//   ModelC only). A model handler holds one reference: SetModel takes the
//   new model and releases the one it held, the destructor releases it; the
//   last release deletes the model.
// - SetModel(nullptr) succeeds and lets the model go. Overrides that refuse
//   a model of the wrong kind answer false without calling the base, and
//   the caller still owns the refused model.
// - A new model is not modified.
#include "utilkit/UTL_RefCounter.h"

namespace GUI {

class ModelC : public UTL::RefCounterC {
public:
    void Modified(bool modified) { m_modified = modified; }
    bool IsModified() const { return m_modified; }

private:
    bool m_modified = false;
};

class ModelHandlerC {
public:
    ModelHandlerC() = default;
    virtual ~ModelHandlerC();
    ModelHandlerC(const ModelHandlerC&) = delete;
    ModelHandlerC& operator=(const ModelHandlerC&) = delete;

    [[nodiscard]] virtual bool SetModel(ModelC* model);
    ModelC* GetModel() const { return m_model; }

private:
    ModelC* m_model = nullptr;
};

} // namespace GUI
