/*
 * Creates the shared model registry on first use and guards its slots, translating ids into array
 * indexes after a range check.
 */
#include "WYM_ModelManager.h"

namespace WYM {

namespace {

ModelManagerC*& registryInstance()
{
    static ModelManagerC* registry = nullptr;
    return registry;
}

} // namespace

ModelManagerC* ModelManagerC::Instance()
{
    if (registryInstance() == nullptr) {
        registryInstance() = new ModelManagerC();
    }
    return registryInstance();
}

void ModelManagerC::Kill()
{
    delete registryInstance();
    registryInstance() = nullptr;
}

bool ModelManagerC::AddModel(GUI::ModelC* model, unsigned long id)
{
    if (model == nullptr || id < 1 || id > SLOTS || m_slots[id - 1].GetModel() != nullptr) {
        return false;
    }
    return m_slots[id - 1].SetModel(model);
}

void ModelManagerC::RemoveModel(unsigned long id, const GUI::ModelC* model)
{
    // GetModel answers null for an id out of range, and `model` is not null, so a match also
    // proves that id - 1 is a valid index.
    if (model != nullptr && GetModel(id) == model) {
        (void)m_slots[id - 1].SetModel(nullptr);
    }
}

GUI::ModelC* ModelManagerC::GetModel(unsigned long id) const
{
    if (id < 1 || id > SLOTS) {
        return nullptr;
    }
    return m_slots[id - 1].GetModel();
}

} // namespace WYM
