/*
 * Keeps the working feature and the definition that the pages of the new/edit screen exchange.
 * SetFeatureRef swaps the empty feature made by the constructor for a copy of a stored one, and
 * GetInput gathers the fields for the check and the build.
 */
#include "STO_RefLineNewEditModel.h"

#include "STO_DbErrorReport.h"

#include "Api/ODM_DbError.h"
#include "Api/ODM_DbFeature.h"
#include "appframe/ABL_TransactionManager.h"

namespace STO {

ManageReferenceNewEditModelC::ManageReferenceNewEditModelC() : m_feature(std::make_unique<ODM::DbFeatureC>())
{
    (void)m_feature->GetGenericResult(""); // made now: the block is the feature's
}

ManageReferenceNewEditModelC::~ManageReferenceNewEditModelC() = default;

void ManageReferenceNewEditModelC::SetFeatureRef(const ODM::DbFeatureRefC& ref)
{
    if (ref.IsNull()) {
        return;
    }
    m_featureRef = ref;
    // The old copy goes before the read, so a failure leaves no feature at all instead of one that
    // belongs to another object.
    m_feature.reset();
    try {
        ABL::TransactionManagerC transaction;
        transaction.Begin(true, false);
        m_feature = std::make_unique<ODM::DbFeatureC>(*ref.Ptr());
        transaction.Commit();
    } catch (const ODM::DbErrorC& error) {
        GBL::LogDbError(__FILE__, __LINE__, error); // the screen shows the name it can
    }
}

void ManageReferenceNewEditModelC::SetFeature(ODM::DbFeatureC* feature)
{
    // Takes ownership and deletes the feature held before.
    m_feature.reset(feature);
}

RefLineInputT ManageReferenceNewEditModelC::GetInput(const StringC& name) const
{
    RefLineInputT input;
    input.kind = m_kind;
    input.method = GetMethod();
    input.stored = m_featureRef;
    input.application = m_application;
    input.name = name;
    input.start = m_start;
    input.second = m_second;
    input.end = m_end;
    input.azimuth = m_azimuth;
    input.hDistGrid = m_hDistGrid;
    input.grade = m_grade;
    input.dHeight = m_dHeight;
    input.radius = m_radius;
    return input;
}

} // namespace STO
