/*
 * Maps the digit keys to codes of the measurement job and carries out the code picked.
 * InitQuickCoding fills a ten-slot table indexed by digit; until it has run, no key is taken.
 * TakeKey filters a key press and lets SetKeyCode put the code in the survey model, from where
 * ApplyQuickCode reads it back in a separate call. One switch, fed through the store subject,
 * turns quick coding on and off for all handlers.
 */
#include "appframe/ABL_QuickCodeHandler.h"

#include "Api/ODM_DbCodeDescriptor.h"
#include "Api/ODM_DbCodeDescriptorExtent.h"
#include "Api/ODM_DbCodeDescriptorIterator.h"
#include "Api/ODM_DbError.h"
#include "appframe/ABL_CodeConfigSet.h"
#include "appframe/ABL_CodesStore.h"
#include "appframe/ABL_FactoryContainer.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_LinesAreasManager.h"
#include "appframe/ABL_SurveyModel.h"
#include "appframe/ABL_SystemState.h"
#include "appframe/ABL_TransactionManager.h"
#include "uikit/GUI_ComboLine.h"
#include "obs/OBS_Command.h"
#include "obs/OBS_Observer.h"
#include "obs/OBS_Subject.h"
#include "uikit/GUI_Dialog.h"

namespace ABL {

namespace {

// The quick-code store subject and what it told last.
class QuickCodeSwitchC : public OBS::CommandC {
public:
    QuickCodeSwitchC() : m_observer(&QuickCodeSwitchC::OnNews, this) { m_observer.Attach(&m_subject); }
    ~QuickCodeSwitchC() override { m_observer.Detach(); }
    OBS::SubjectC* Subject() { return &m_subject; }
    [[nodiscard]] bool IsReady() const { return m_ready; }

private:
    // Any event but EV_READY_FOR_POINT switches off, not just EV_MEASURING_POINT.
    void OnNews(unsigned short event, unsigned long) { m_ready = event == QuickCodeHandlerC::EV_READY_FOR_POINT; }

    // Declared before the observer, so it is destroyed after it.
    OBS::SubjectC m_subject;
    OBS::ObserverC m_observer;
    bool m_ready = true;
};

QuickCodeSwitchC& quickCodeSwitch()
{
    // Built at the first call and shared, so one notice reaches every handler.
    static QuickCodeSwitchC instance;
    return instance;
}

} // namespace

OBS::SubjectC* QuickCodeHandlerC::GetQuickCodeStoreSubject() { return quickCodeSwitch().Subject(); }

QuickCodeHandlerC::QuickCodeHandlerC(SurveyModelC* model) : m_model(model) {}

void QuickCodeHandlerC::InitQuickCoding()
{
    // Emptied first, so that without a job no codes of an earlier one stay.
    m_table.fill(ODM::DbCodeDescriptorRefC());
    JobHelperC job;
    ODM::DbDatabaseC* database = job.Open(JobHelperC::USAGE_MEAS_JOB);
    if (database == nullptr) {
        return;
    }
    TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        ODM::DbCodeDescriptorIteratorC each;
        ODM::DbCodeDescriptorExtentC(database, false).SetupIterator(nullptr, each);
        for (ODM::DbCodeDescriptorRefC code; each.Next(code);) {
            const unsigned long digit = code->GetShortCut();
            // A shortcut of 12 fails the size test and is skipped; a slot already filled keeps the
            // first code met.
            if (digit < m_table.size() && m_table[digit].IsNull()) {
                m_table[digit] = code;
            }
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        // Codes read before the error are dropped too: the table is either complete or empty, and
        // empty means disabled.
        m_table.fill(ODM::DbCodeDescriptorRefC());
        transaction.HandleError(error, true);
    }
}

bool QuickCodeHandlerC::IsQuickCodeEnabled() const
{
    if (!quickCodeSwitch().IsReady()) {
        return false;
    }
    for (const ODM::DbCodeDescriptorRefC& code : m_table) {
        if (!code.IsNull()) {
            return true;
        }
    }
    return false;
}

bool QuickCodeHandlerC::SetKeyCode(char16_t key, bool& handled)
{
    if (m_model == nullptr || key < u'0' || key > u'9') {
        return false;
    }
    // The range test above keeps the index within the ten slots: u'7' - u'0' gives slot 7.
    const ODM::DbCodeDescriptorRefC& code = m_table[static_cast<std::size_t>(key - u'0')];
    if (code.IsNull()) {
        return false;
    }
    JobHelperC job;
    if (job.Open(JobHelperC::USAGE_MEAS_JOB) == nullptr) {
        return false; // the job went: its codes with it
    }
    TransactionManagerC transaction;
    try {
        transaction.Begin(false, true);
        const long use = static_cast<long>(code->GetIntendedUse());
        // A line or area code leaves the model's point code as it was; it travels only in the
        // descriptor set below.
        if (use != CodesStoreC::USE_LINE && use != CodesStoreC::USE_AREA) {
            m_model->SetPointCodeValue(code);
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        return false;
    }
    // Reached only after the commit, so an error leaves the earlier descriptor in place.
    m_model->SetQuickCodeDescriptorRef(code);
    handled = false;
    return true;
}

bool QuickCodeHandlerC::TakeKey(const GUI::BaseDialogC* shownPage, char16_t key, bool pressed, bool& taken)
{
    taken = false;
    if (!pressed || !IsQuickCodeEnabled() || SystemStateC::Instance()->IsGuiInEditMode()) {
        return true;
    }
    const auto* line = shownPage != nullptr ? dynamic_cast<const GUI::ComboLineCtrlC*>(shownPage->GetFocusCtrl()) : nullptr;
    // Only a read-write line can claim the key; with the focus on any other line the digit still
    // picks a code.
    if (line != nullptr && line->GetCtrlState() == GUI::BaseCtrlC::CS_ReadWrite && line->GetInputCtrl() != nullptr &&
        line->GetInputCtrl()->IsTypingKey(key)) {
        return true; // the line's own typing
    }
    // Preset to true because SetKeyCode leaves it alone when it refuses: a letter or a digit
    // without a code is passed on.
    bool handled = true;
    if (!SetKeyCode(key, handled)) {
        return handled;
    }
    taken = true;
    return false;
}

bool QuickCodeHandlerC::ApplyQuickCode(SurveyModelC& model)
{
    const ODM::DbCodeDescriptorRefC code = model.GetQuickCodeDescriptorRef();
    if (code.IsNull()) {
        return false;
    }
    // Filled inside the transaction, so the steps after the commit need not read the code object
    // again.
    StringC codeId;
    long use = 0;
    TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        codeId = code->GetCodeId();
        use = static_cast<long>(code->GetIntendedUse());
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        return false;
    }
    constexpr long USE_POINT = 2, USE_POINT_OTHER = 3;
    // The descriptor stays in the model here; only the line and area path clears it.
    if (use == USE_POINT || use == USE_POINT_OTHER) {
        return true;
    }
    if (use != CodesStoreC::USE_LINE && use != CodesStoreC::USE_AREA) {
        return false;
    }
    CodeConfigSetC codes;
    (void)codes.LoadTempConfig(); // the temporary configuration always loads
    if (use == CodesStoreC::USE_LINE) {
        codes.SetLastStoredLineCode(codeId);
    } else {
        codes.SetLastStoredAreaCode(codeId);
    }
    (void)codes.SaveTempConfig(); // and is always kept
    // A command that cannot open its line or area has told why in its box.
    (void)CommandFactoryContainerC::Instance()->ExecuteCommand(
        use == CodesStoreC::USE_LINE ? LinesAreasManagerC::COMMAND_LINE_CODING : LinesAreasManagerC::COMMAND_AREA_CODING);
    // Cleared whatever the command answered, so another call without a new key finds null and does
    // nothing.
    model.SetQuickCodeDescriptorRef(ODM::DbCodeDescriptorRefC());
    return false;
}

} // namespace ABL
