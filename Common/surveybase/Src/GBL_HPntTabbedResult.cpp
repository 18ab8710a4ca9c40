#include "GBL_HPntTabbedResult.h"

#include "appframe/ABL_JobHelper.h"

#include "GBL_Assert.h"
#include "GBL_HPntMapPage.h"
#include "GBL_HPntResult.h"

#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "appframe/ABL_ConfigScreenKeys.h"
#include "appframe/ABL_IdGenerator.h"

namespace GBL {

namespace {

// Whether the receiver takes real-time input: its points are then checked
// against each other on the spot and plotted.
bool withRealTimeInput()
{
    QCF::CorvoConfiguratorC* configurator = QMN::CorvoSystemAccessorC::getCorvoConfigurator();
    return configurator != nullptr && configurator->isRtmeInConfigured();
}

// The code page follows the result page.
constexpr int CODE_PAGE = 1;

} // namespace

HPntTabbedResultCtrlC::HPntTabbedResultCtrlC(HiddenPtModelC* model) : m_store(*model)
{
    (void)Expect(SetModel(model), __FILE__, __LINE__, "SetModel( poModel )");
    SetTitleTok(0, TOK_TITLE);
    const bool realTime = withRealTimeInput();
    m_result = new HPntResultCtrlC(model, realTime);
    if (!Expect(AddPage(m_result, TOK_RESULT_PAGE), __FILE__, __LINE__,
                "AddPage( m_poResultCtrl, TT_H_PT_RESULT_PAGE_TOK )")) {
        delete m_result;
        m_result = nullptr;
    }
    ABL::JobHelperC job;
    if (job.Open(ABL::JobHelperC::USAGE_MEAS_JOB) != nullptr) {
        GUI::ControllerC* codes = m_codes.CreateCodesPage(ODM::DbTechnicalPointRefC());
        if (!Expect(AddPage(codes, TOK_CODE_PAGE), __FILE__, __LINE__, "AddPage( poCodesCtrl, TT_H_PT_CODE_PAGE_TOK )")) {
            m_codes.DropPage();
        } else {
            m_store.SetCodes(&m_codes);
        }
    }
    if (realTime) {
        m_plot = new HPntMapPageControllerC(this, model);
        if (!Expect(AddPage(m_plot, TOK_PLOT_PAGE), __FILE__, __LINE__,
                    "AddPage( m_poMapPageCtrl, TT_H_PT_PLOT_PAGE_TOK )")) {
            delete m_plot;
            m_plot = nullptr;
        }
    }
}

void HPntTabbedResultCtrlC::OnInitController()
{
    SetFunctionKey(GUI::FK_F1, FKDef(TOK_STORE, this));
    SetFunctionKey(GUI::FK_F5, FKDef(TOK_NEXT_POINT, this));
    SetFunctionKey(GUI::FK_SHF6, FKDef(ABL::TOK_QUIT, this));
}

void HPntTabbedResultCtrlC::storeAndClose(long result)
{
    auto* model = static_cast<HiddenPtModelC*>(GetModel());
    ABL::IdGeneratorC* generator = model != nullptr ? model->GetIdGenerator() : nullptr;
    if (generator != nullptr) {
        (void)generator->GenerateNextPointIdBeforeStore(nullptr); // without a series the id stays as typed
    }
    if (!m_codes.CheckAndStore()) {
        (void)SelectPage(CODE_PAGE); // the refused value was told
        return;
    }
    if (!m_store.StoreHiddenPoint()) {
        return; // the refusal was shown; the results stay open
    }
    if (generator != nullptr) {
        (void)generator->GenerateNextPointIdAfterStore(); // without a series the id stays
    }
    (void)Close(result, false); // refused only when closed already
}

void HPntTabbedResultCtrlC::OnF1Pressed()
{
    storeAndClose(1);
}

void HPntTabbedResultCtrlC::OnF5Pressed()
{
    storeAndClose(RESULT_NEXT_POINT);
}

void HPntTabbedResultCtrlC::OnSHF6Pressed()
{
    (void)Close(2, false); // refused only when closed already
}

} // namespace GBL
