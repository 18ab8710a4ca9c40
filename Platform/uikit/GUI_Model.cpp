/*
 * Swaps the counted model a handler holds, taking the new reference before the old is released;
 * setting the same model changes no count.
 */
#include "uikit/GUI_Model.h"

namespace GUI {

ModelHandlerC::~ModelHandlerC()
{
    if (m_model != nullptr) {
        m_model->Release();
    }
}

bool ModelHandlerC::SetModel(ModelC* model)
{
    if (model == m_model) {
        return true;
    }
    if (model != nullptr) {
        model->AddRef();
    }
    ModelC* previous = m_model;
    m_model = model;
    if (previous != nullptr) {
        previous->Release();
    }
    return true;
}

} // namespace GUI
