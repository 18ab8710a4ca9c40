#include "appframe/ABL_QuickCodeHandler.h"

#include "Api/ODM_DbCodeDescriptor.h"
#include "Api/ODM_DbCodeDescriptorExtent.h"
#include "Api/ODM_DbCodeDescriptorIterator.h"
#include "Api/ODM_DbError.h"
#include "appframe/ABL_CodesStore.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_SurveyModel.h"
#include "appframe/ABL_TransactionManager.h"

namespace ABL {

QuickCodeHandlerC::QuickCodeHandlerC(SurveyModelC* model) : m_model(model) {}

void QuickCodeHandlerC::InitQuickCoding()
{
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
            if (digit < m_table.size() && m_table[digit].IsNull()) {
                m_table[digit] = code;
            }
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        m_table.fill(ODM::DbCodeDescriptorRefC());
        transaction.HandleError(error, true);
    }
}

bool QuickCodeHandlerC::IsQuickCodeEnabled() const
{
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
        if (use != CodesStoreC::USE_LINE && use != CodesStoreC::USE_AREA) {
            m_model->SetPointCodeValue(code);
        }
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        transaction.HandleError(error, true);
        return false;
    }
    m_model->SetQuickCodeDescriptorRef(code);
    handled = false;
    return true;
}

} // namespace ABL
