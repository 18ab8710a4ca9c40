#pragma once
// The registry of the models the roads screens and set-out methods share,
// each under a fixed number: 1 road model, 2 project configuration,
// 3 road configuration, 4 task wizard (WYM_ModelIds below).
//
// - Ids run from 1 to 20; id n uses slot n - 1. AddModel refuses a null
//   model, an id outside 1..20 and an occupied slot; a caller whose model
//   was refused deletes it. Otherwise the slot's handler's answer is given.
// - Kill deletes the registry; its handlers release their models; the next
//   Instance makes an empty one.
#include "uikit/GUI_Model.h"

#include <array>

namespace WYM {

enum ModelIdT : unsigned long {
    MODEL_ROAD = 1,
    MODEL_PROJECT_CONFIG = 2,
    MODEL_ROAD_CONFIG = 3,
    MODEL_OBJECT_WIZARD = 4,
};

class ModelManagerC {
public:
    static constexpr unsigned long SLOTS = 20;

    static ModelManagerC* Instance();
    static void Kill();

    [[nodiscard]] bool AddModel(GUI::ModelC* model, unsigned long id);
    // Empties slot `id` when it holds `model` (its owner is going).
    void RemoveModel(unsigned long id, const GUI::ModelC* model);
    GUI::ModelC* GetModel(unsigned long id) const;

private:
    ModelManagerC() = default;
    std::array<GUI::ModelHandlerC, SLOTS> m_slots;
};

// The registered model of that id as the class the caller expects, or null
// (a model of another class counts as missing).
template <class Model>
Model* GetRegisteredModel(unsigned long id)
{
    return dynamic_cast<Model*>(ModelManagerC::Instance()->GetModel(id));
}

} // namespace WYM
