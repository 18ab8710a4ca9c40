#include "WYM_ObjectWizardModel.h"

#include "WYM_Layer.h"
#include "WYM_Stringline.h"

namespace WYM {

ObjectWizardModelC::ObjectWizardModelC() = default;
ObjectWizardModelC::~ObjectWizardModelC() = default;

void ObjectWizardModelC::SetSelectedLayer(std::unique_ptr<LayerC> layer) { m_layer = std::move(layer); }

StringlineC* ObjectWizardModelC::GetSelectedLine(unsigned short number) const
{
    if (number >= LINES || m_layer == nullptr || m_selectedLines[number] == 0) {
        return nullptr;
    }
    return m_layer->GetStringlineById(m_selectedLines[number]);
}

void ObjectWizardModelC::SetSelectedLine(unsigned short number, unsigned long uniqueId)
{
    if (number < LINES) {
        m_selectedLines[number] = uniqueId;
    }
}

StringlineC* ObjectWizardModelC::GetSetoutStringline(bool* isLeft) const
{
    if (isLeft != nullptr) {
        *isLeft = !m_setoutRight;
    }
    return m_setoutRight ? GetRightStringline() : GetLeftStringline();
}

StringlineC* ObjectWizardModelC::GetSecondStringline() const
{
    return m_setoutRight ? GetLeftStringline() : GetRightStringline();
}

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
