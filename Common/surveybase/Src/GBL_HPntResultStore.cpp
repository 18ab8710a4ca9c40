/*
 * Writes a computed hidden point into the measurement job, together with the record of how it was
 * obtained. StoreHiddenPoint finds the id and opens the job; Store calls write and then, if the id
 * already had points to average with, averages them. write does its work in one transaction, from
 * the codes check through the points to the method's own record. Averaging follows the commit and
 * has its own error handling, so its failure does not undo the stored point. The outcome is held
 * in m_stored, m_averaged and m_outOfLimit.
 */
#include "GBL_HPntResultStore.h"

#include "appframe/ABL_CodesControllerConfig.h"
#include "appframe/ABL_MeasResults.h"

#include "GBL_SurveyModel.h"

#include "Api/ODM_DbAbstractPoint.h"
#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbError.h"
#include "Api/ODM_DbHPntBckBrngDistResultAccessor.h"
#include "Api/ODM_DbHPntBrngDistResultAccessor.h"
#include "Api/ODM_DbHPntCngeOffsetResultAccessor.h"
#include "Api/ODM_DbHPntDblBrngResultAccessor.h"
#include "Api/ODM_DbHPntDblDistResultAccessor.h"
#include "Api/ODM_DbPointResult.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Qcf/QCF_CorvoConfigurator.h"
#include "Qmn/QMN_CorvoSystemAccessor.h"
#include "appframe/ABL_DBCommonFunctions.h"
#include "appframe/ABL_DBErrorMsgInfo.h"
#include "appframe/ABL_AppSystemInfo.h"
#include "appframe/ABL_JobHelper.h"
#include "appframe/ABL_ShowMessage.h"
#include "appframe/ABL_TransactionManager.h"
#include "mathkit/MAT_Survey.h"
#include "uikit/GUI_EditTime.h"
#include "utilkit/UTL_Format.h"
#include "utilkit/UTL_LogManagement.h"

namespace GBL {

namespace {

constexpr const char* H_PNT_RESULT_STORE_SOURCE = "GBL_HPntResult";
constexpr unsigned long H_PNT_RESULT_STORE_LEVEL_DB_ERROR = 100;
constexpr const char16_t* APPLICATION_NAME = u"HiddenPoint";
constexpr const char* ROLE_NAME = "HiddenPoint";
// The point result's flag of a computed point.
constexpr unsigned short POINT_RESULT_COMPUTED = 2;
// Bit 0 of an abstract point's status: its points are not averaged.
constexpr unsigned short STATUS_NO_AVERAGING = 0x1;

unsigned long firmwareVersion()
{
    // Without a configurator the version stays as constructed, and its firmware word is still
    // written to the record.
    QCF::CorvoVersionC version;
    if (QCF::CorvoConfiguratorC* configurator = QMN::CorvoSystemAccessorC::getCorvoConfigurator()) {
        configurator->getVersion(version);
    }
    return version.words[QCF::CorvoVersionC::FIRMWARE].getRaw();
}

// A bearing taken from a job point was turned to grid north on the way in;
// the record keeps it so. Typed bearings are kept as typed.
double recordedBearing(const HiddenPtSetT& set, const SDI::PositionC& from)
{
    double gamma = 0.0;
    if (set.bearingKind == 0 || !MAT::CalcMeridianConvergence(from, gamma)) {
        gamma = 0.0;
    }
    return set.bearing - gamma;
}

// The bearing point of a set when its bearing came from one.
ODM::DbTechnicalPointRefC bearingPointOf(const HiddenPtSetT& set, const ODM::DbTechnicalPointRefC& point)
{
    return set.bearingKind != 0 ? point : ODM::DbTechnicalPointRefC();
}

} // namespace

bool HPntResultStoreC::StoreHiddenPoint()
{
    const SurveyModelC* survey = m_model.GetSurveyModel();
    // A missing survey model counts as an empty id, so both end in the same message before the job
    // is opened.
    const StringC id = survey != nullptr ? survey->GetPointId() : StringC();
    if (id.IsEmpty()) {
        (void)ABL::ShowMessage(ABL::MsgDefC(ABL::MSG_NO_VALUE, 0, StringC(0, TOK_POINT_ID))); // an information
        return false;
    }
    ABL::JobHelperC job;
    ODM::DbDatabaseC* database = job.Open(ABL::JobHelperC::USAGE_MEAS_JOB);
    if (database == nullptr) {
        // No job chosen, or it cannot be opened: the reason, shown as a
        // failed write is.
        const StringC reason(UTL::WidenUtf8(ABL::AppSystemInfoC::Instance()->GetLastJobError()));
        (void)ABL::ShowMessageBox(1, MSG_DB_ERROR, ABL::MsgInfoC(reason)); // acknowledged only
        return false;
    }
    return Store(id, database);
}

bool HPntResultStoreC::Store(const StringC& id, ODM::DbDatabaseC* database)
{
    // Cleared first, so a failed write or a point without averaging does not show the outcome of
    // an earlier call.
    m_averaged = false;
    m_outOfLimit = false;
    ODM::DbTechnicalPointRefC example;
    bool average = false;
    if (!write(id, database, example, average)) {
        return false;
    }
    if (average) {
        // Runs on m_stored, which write sets after its commit; example is the main point that the
        // id had before this one.
        m_averaging = ABL::AverageHelperC(database, id, example, m_stored);
        bool outOfLimit = false;
        try {
            m_averaged = m_averaging.CalculateAverage(outOfLimit);
        } catch (const ODM::DbErrorC& error) {
            // The point is stored; only its average is not.
            UTL::LogManagementC::Log(H_PNT_RESULT_STORE_SOURCE, __LINE__, H_PNT_RESULT_STORE_LEVEL_DB_ERROR, "Exception catched (%d)\n",
                                     static_cast<long>(error.GetKind()));
            (void)ABL::ShowMessageBox(1, MSG_DB_ERROR, ABL::DBErrorMsgInfoC(error)); // acknowledged only
        }
        // The limit counts only with an average: when the calculation gives false or throws,
        // m_averaged is still false and so is this.
        m_outOfLimit = m_averaged && outOfLimit;
    }
    return true;
}

bool HPntResultStoreC::write(const StringC& id, ODM::DbDatabaseC* database, ODM::DbTechnicalPointRefC& example,
                             bool& average)
{
    ABL::TransactionManagerC transaction;
    try {
        transaction.Begin(true, false);
        if (m_codes != nullptr && !m_codes->CheckMissmatch(id)) {
            return false; // told in its box; nothing written
        }
        ODM::DbAbstractPointRefC owner = ABL::DBCommonFunctionsC::GetAbstractPoint(id, database);
        // A new id gets its abstract point here, and example and average stay as Store set them,
        // empty and false.
        if (owner.IsNull()) {
            ODM::DbAbstractPointC source(id.c_str());
            owner = ODM::DbAbstractPointRefC(ODM::DbAbstractPointC::CreateAbstractPoint(database, &source));
        } else {
            // Both questions concern the points already under the id, so they come before the new
            // technical point is created, which could otherwise be found as well. Status bit 0
            // alone rules averaging out: status 5 (binary 101) has it and gives false, while
            // status 4 leaves the answer to CheckIfTechPointExists.
            example = ABL::DBCommonFunctionsC::GetMain(owner, database);
            average = (owner->GetStatus() & STATUS_NO_AVERAGING) == 0 &&
                      ABL::DBCommonFunctionsC::CheckIfTechPointExists(id, CLASS_MASK_35, database, false);
        }
        // One reading of the clock serves the application, the point and the codes, so their times
        // agree exactly.
        const double now = GUI::EditTimeCtrlC::GetActualTime();
        // The method is coded in the application id: the method with value 2 gets APPL_ID_FIRST +
        // 2. The values of HiddenPtMethodT therefore must not change, or records already stored
        // would stand for another method.
        ODM::DbApplicationC source(APPLICATION_NAME, ODM::DbApplicationC::ApplDomainKindT{APPL_DOMAIN_KIND},
                                   APPL_ID_FIRST + static_cast<unsigned long>(m_model.GetMethod()));
        ODM::DbApplicationC* application = ODM::DbApplicationC::CreateApplication(database, &source);
        application->SetVersion(firmwareVersion());
        application->SetCreationTime(now);
        application->SetModificationTime(now);

        ODM::DbTechnicalPointC* point = ODM::DbTechnicalPointC::CreateTechnicalPoint(database);
        SDI::PositionC position = m_model.GetHiddenPoint();
        // Set on the local copy; the model keeps its point with its own class.
        position.SetCoordinateClass(SDI::PositionC::CoordinateClassEnumT{COORD_CLASS});
        point->SetPosition(position);
        point->SetTimeStamp(now);
        point->SetAbstractPoint(owner);
        point->SetCreatorApplication(ODM::DbApplicationRefC(application));
        if (m_codes != nullptr && !m_codes->Store(database, ODM::DbTechnicalPointRefC(point), now)) {
            return false; // told in its box; the transaction ends unwritten
        }

        // Joins the technical point to the application that made it, so the method's record
        // written below can be traced from the point.
        ODM::DbPointResultC* result = ODM::DbPointResultC::CreatePointResult(database);
        result->SetTechnicalPoint(ODM::DbTechnicalPointRefC(point));
        result->SetApplication(ODM::DbApplicationRefC(application));
        result->SetRoleName(ROLE_NAME);
        result->ModifyPointResultFlag(POINT_RESULT_COMPUTED, 0);

        writeGenericResult(*application);
        // The reference follows the point and takes its number at the
        // commit, after which the record itself is the job's.
        const ODM::DbTechnicalPointRefC stored(point);
        // A line or an area that cannot take the point leaves it out.
        (void)ABL::MeasResultsC::AddPointToOpenLinesAndAreas(stored);
        // One commit for the whole point with its place in the open lines
        // and areas: a failure anywhere above leaves nothing of it.
        transaction.Commit();
        // Set only after the commit, so a failure leaves the previous reference and not one to a
        // point that was never written.
        m_stored = stored;
        return true;
    } catch (const ODM::DbErrorC& error) {
        UTL::LogManagementC::Log(H_PNT_RESULT_STORE_SOURCE, __LINE__, H_PNT_RESULT_STORE_LEVEL_DB_ERROR, "Exception catched (%d)\n",
                                 static_cast<long>(error.GetKind()));
        UTL::LogManagementC::Log(H_PNT_RESULT_STORE_SOURCE, __LINE__, H_PNT_RESULT_STORE_LEVEL_DB_ERROR, "Error string: (%s)\n", error.what());
        transaction.HandleError(error, true); // shown as message 9997 with the error's text
        return false;
    }
}

// Chooses the accessor by method, attaches it to the application and fills in the inputs the
// method used; the height part then goes through the common base. Set 1 belongs to point A and set
// 2 to point B throughout. It runs inside write's transaction, so a database error thrown here is
// caught there and ends the whole store.
void HPntResultStoreC::writeGenericResult(ODM::DbApplicationC& application)
{
    const HiddenPtConfigModelC& config = *m_model.GetConfigModel();
    const HiddenPtSetT& set1 = m_model.GetSet(0);
    const HiddenPtSetT& set2 = m_model.GetSet(1);
    StringC ignored;
    SDI::PositionC a, b;
    m_model.GetPoint(HiddenPtModelC::PT_AuxA, ignored, a);
    m_model.GetPoint(HiddenPtModelC::PT_AuxB, ignored, b);
    const ODM::DbTechnicalPointRefC& refA = m_model.GetPointRef(HiddenPtModelC::PT_AuxA);
    const ODM::DbTechnicalPointRefC& refB = m_model.GetPointRef(HiddenPtModelC::PT_AuxB);
    // Reduced to 0 or 1 before the cast: a configured 2 would also be recorded as 1.
    const ODM::PosLineSideKindT side{config.GetLineSide() != 0 ? 1 : 0};
    const HiddenPtMethodT method = m_model.GetMethod();
    const bool twoPoints = UsesPointB(method);

    // One accessor per method; the height part is their common base.
    ODM::DbHPntBrngDistResultAccessorC bearingDistance;
    ODM::DbHPntBckBrngDistResultAccessorC backward;
    ODM::DbHPntDblBrngResultAccessorC doubleBearing;
    ODM::DbHPntDblDistResultAccessorC doubleDistance;
    ODM::DbHPntCngeOffsetResultAccessorC chainageOffset;
    // Points to one of the accessors above, which are declared outside the switch so that the
    // chosen one still exists when the heights are written after it.
    ODM::DbHPntDbResultAccessorC* heights = nullptr;
    switch (method) {
    case HPM_BearingDistance:
    case HPM_BackwardBearingDistance: {
        // Both methods fill the same fields, so a reference to the common base lets one block
        // serve them while the accessor behind it differs.
        ODM::DbHPntBrngDistResultAccessorC& r =
            method == HPM_BearingDistance ? bearingDistance : static_cast<ODM::DbHPntBrngDistResultAccessorC&>(backward);
        r.AttachApplResult(&application);
        r.SetAuxPoint(refA);
        r.SetBearing(recordedBearing(set1, a));
        r.SetHorizDist(set1.horizDistance);
        r.SetBearingKind(ODM::BearingKindT{static_cast<int32_t>(set1.bearingKind)});
        const ODM::DbTechnicalPointRefC bearingPoint =
            bearingPointOf(set1, m_model.GetPointRef(HiddenPtModelC::PT_Bearing1));
        if (!bearingPoint.IsNull()) {
            r.SetBrngPoint(bearingPoint);
        }
        r.SetHorizDistKind(ODM::DistKindT{static_cast<int32_t>(set1.distanceKind)});
        // With kind 0 just the horizontal distance is written; the other kinds add the slope
        // distance and the elevation angle that go with it.
        if (set1.distanceKind != 0) {
            r.SetSlopeDist(set1.slopeDistance);
            r.SetElevAngle(set1.elevationAngle);
        }
        heights = &r;
        break;
    }
    case HPM_DoubleBearing: {
        ODM::DbHPntDblBrngResultAccessorC& r = doubleBearing;
        r.AttachApplResult(&application);
        r.SetAuxPoint1(refA);
        r.SetAuxPoint2(refB);
        r.SetBearingKind1(ODM::BearingKindT{static_cast<int32_t>(set1.bearingKind)});
        r.SetBearing1(recordedBearing(set1, a));
        r.SetBearingKind2(ODM::BearingKindT{static_cast<int32_t>(set2.bearingKind)});
        r.SetBearing2(recordedBearing(set2, b));
        const ODM::DbTechnicalPointRefC point1 = bearingPointOf(set1, m_model.GetPointRef(HiddenPtModelC::PT_Bearing1));
        const ODM::DbTechnicalPointRefC point2 = bearingPointOf(set2, m_model.GetPointRef(HiddenPtModelC::PT_Bearing2));
        if (!point1.IsNull()) {
            r.SetBrngPoint1(point1);
        }
        if (!point2.IsNull()) {
            r.SetBrngPoint2(point2);
        }
        heights = &r;
        break;
    }
    case HPM_DoubleDistance: {
        ODM::DbHPntDblDistResultAccessorC& r = doubleDistance;
        r.AttachApplResult(&application);
        r.SetAuxPoint1(refA);
        r.SetAuxPoint2(refB);
        r.SetHorizDist1(set1.horizDistance);
        r.SetHorizDistKind1(ODM::DistKindT{static_cast<int32_t>(set1.distanceKind)});
        if (set1.distanceKind != 0) {
            r.SetSlopeDist1(set1.slopeDistance);
            r.SetElevAngle1(set1.elevationAngle);
        }
        r.SetHorizDist2(set2.horizDistance);
        r.SetHorizDistKind2(ODM::DistKindT{static_cast<int32_t>(set2.distanceKind)});
        if (set2.distanceKind != 0) {
            r.SetSlopeDist2(set2.slopeDistance);
            r.SetElevAngle2(set2.elevationAngle);
        }
        // Two circles around A and B generally meet on both sides of the line A-B, so the
        // distances alone do not fix the point; the recorded side does.
        r.SetLocation(side);
        heights = &r;
        break;
    }
    case HPM_ChainageOffset: {
        ODM::DbHPntCngeOffsetResultAccessorC& r = chainageOffset;
        r.AttachApplResult(&application);
        r.SetAuxPoint1(refA);
        r.SetAuxPoint2(refB);
        // Chainage and offset come from the model itself and not from the sets; the chainage means
        // nothing without the origin recorded below.
        r.SetChainage(m_model.GetChainage());
        r.SetOffset(m_model.GetOffset());
        r.SetLocation(side);
        r.SetChainageFrom(ODM::ChngFromKindT{config.GetChainageOrigin() != 0 ? 1 : 0});
        heights = &r;
        break;
    }
    }
    // The pointer is null for a method outside the cases above; with heights switched off the
    // record ends with its plan part.
    if (heights == nullptr || !config.IsComputeHeights()) {
        return;
    }
    heights->SetHgtPoint1(refA);
    if (twoPoints) {
        heights->SetHgtPoint2(refB);
    }
    // Sum over the sets whose height is used: set 1 counts 1 and set 2 counts 2, so set 2 alone
    // gives 0 + 2 = 2, both give 3 and neither gives 0.
    heights->SetHeightKind(ODM::HeightKindT{(set1.useHeight ? 1 : 0) + (set2.useHeight ? 2 : 0)});
    heights->SetVertDistKind1(ODM::DistKindT{static_cast<int32_t>(set1.distanceKind)});
    heights->SetDiffHeight1(set1.heightDiff);
    heights->SetVertSlopeDist1(set1.slopeDistance);
    heights->SetVertElevAngle1(set1.elevationAngle);
    if (twoPoints) {
        heights->SetVertDistKind2(ODM::DistKindT{static_cast<int32_t>(set2.distanceKind)});
        heights->SetDiffHeight2(set2.heightDiff);
        heights->SetVertSlopeDist2(set2.slopeDistance);
        heights->SetVertElevAngle2(set2.elevationAngle);
    }
    // The configured kind is not the stored one: 1 stays 1 with instrument heights, 2 becomes 3
    // with instrument and target heights, and anything else is stored as 0 without either. Casting
    // the configured number directly would record 2 where 3 is meant.
    switch (config.GetHeightOffsetKind()) {
    case 1:
        heights->SetHeightOffsetKind(ODM::HeightOffsetKindT{1});
        heights->SetInstHeight1(set1.instrumentHeight);
        if (twoPoints) {
            heights->SetInstHeight2(set2.instrumentHeight);
        }
        break;
    case 2:
        heights->SetHeightOffsetKind(ODM::HeightOffsetKindT{3});
        heights->SetInstHeight1(set1.instrumentHeight);
        heights->SetTrgtHeight1(set1.targetHeight);
        if (twoPoints) {
            heights->SetInstHeight2(set2.instrumentHeight);
            heights->SetTrgtHeight2(set2.targetHeight);
        }
        break;
    default: heights->SetHeightOffsetKind(ODM::HeightOffsetKindT{0}); break;
    }
}

} // namespace GBL
