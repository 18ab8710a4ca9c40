#include "WYM_ObjectWizardModel.h"

#include "WYM_Layer.h"

namespace WYM {

ObjectWizardModelC::ObjectWizardModelC() = default;
ObjectWizardModelC::~ObjectWizardModelC() = default;

void ObjectWizardModelC::SetSelectedLayer(std::unique_ptr<LayerC> layer) { m_layer = std::move(layer); }

void ObjectWizardModelC::SetChainageRange(bool used, const ChainageC& min, const ChainageC& max)
{
    m_minMaxUsed = used;
    m_chainageMin = min;
    m_chainageMax = max;
}

void ObjectWizardModelC::SetShifts(const TaskShiftT& horizontal, const TaskShiftT& vertical)
{
    m_shift[0] = horizontal;
    m_shift[1] = vertical;
}

} // namespace WYM
