#pragma once
// The system component that owns the identifier template collection: the
// file is opened at start and the categories' progress written back at stop.
#include "Bss/Bss_Tsk/BSS_TSK_SysComponentContainer.h"
#include "Ccf/Ccf_Idg/CCF_IDG_IdGeneratorCollection.h"

namespace CDT {
class DatControllerC;
}

namespace CCF::IDG {

class IdCollectionControllerC : public BSS::TSK::SysComponentContainerC {
public:
    void init(BSS::TSK::StartModeT mode) override;
    void connect(CDT::DatControllerC* datController);
    void stop(BSS::TSK::StopModeT mode) override;

    IdGeneratorCollectionC* getIdGeneratorCollection() { return &m_oIdGeneratorCollection; }

private:
    IdGeneratorCollectionC m_oIdGeneratorCollection;
};

} // namespace CCF::IDG
