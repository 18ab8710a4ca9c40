/*
 * Ties the line's two observers to its virtual message handlers; the subjects are attached later.
 */
#include "appframe/ABL_MeasCtrlBase.h"

namespace ABL {

MeasCtrlBaseC::MeasCtrlBaseC()
    : m_modelObserver(&MeasCtrlBaseC::ModelMessage, this), m_guiObserver(&MeasCtrlBaseC::GuiCtrlMessage, this)
{
}

} // namespace ABL
