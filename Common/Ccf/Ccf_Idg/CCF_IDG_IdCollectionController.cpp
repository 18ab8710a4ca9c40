/*
 * Ties the template collection to the component's life: it opens before the base class starts, and
 * progress is saved before the base class stops.
 */
#include "Ccf/Ccf_Idg/CCF_IDG_IdCollectionController.h"

namespace CCF::IDG {

void IdCollectionControllerC::init(BSS::TSK::StartModeT mode)
{
    m_oIdGeneratorCollection.init();
    SysComponentContainerC::init(mode);
}

void IdCollectionControllerC::connect(CDT::DatControllerC* datController)
{
    m_oIdGeneratorCollection.connect(datController);
}

void IdCollectionControllerC::stop(BSS::TSK::StopModeT mode)
{
    m_oIdGeneratorCollection.synchronize();
    SysComponentContainerC::stop(mode);
}

} // namespace CCF::IDG
