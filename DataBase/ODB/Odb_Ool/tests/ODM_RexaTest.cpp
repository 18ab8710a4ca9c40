/*
 * Checks the Rexa classes: instrument set-up, calibration, correction and measurement, with the
 * measurement's result block, its filters and the set that lists an application's measurements.
 * Copies between jobs and refused changes run from tables, in which each row brings functions that
 * make, change and describe one object. The other tests follow single objects through their
 * states, from stored to modified and back to clean. The set tests store real measurements in one
 * transaction and list them in a second one, since a set works through the storage.
 */
#include "ODM_CrossJobCopyCheck.h"
#include "ODM_LockTestSupport.h"
#include "ODM_ObjectLayerFixture.h"
#include "ODM_SetterLimitCheck.h"

#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_RexaCalibration.h"
#include "ODB/Odb_Ool/ODM_RexaCorrection.h"
#include "ODB/Odb_Ool/ODM_RexaInstrumentSetup.h"
#include "ODB/Odb_Ool/ODM_RexaMeasurement.h"
#include "ODB/Odb_Ool/ODM_RexaMeasurementFilter.h"
#include "ODB/Odb_Ool/ODM_RexaMeasurementSet.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace ODM;
using OdmTest::dbErrorOf;

// The base class gives two jobs. Ids from stored lie in the first, ids from elsewhere in the
// second, and the tests need no object behind either of them as long as a reference is only
// compared.
class RexaTest : public OdmTest::TwoJobsFixture {
protected:
    ObjectIdC stored(DomainClassIDEnumT classId, uint32_t uniqueId = 7) const
    {
        return ObjectIdC(m_database->get_database_ref(), classId, uniqueId);
    }
    ObjectIdC elsewhere(DomainClassIDEnumT classId, uint32_t uniqueId = 5) const
    {
        return ObjectIdC(m_other->get_database_ref(), classId, uniqueId);
    }
    // All references are null and the time is 1.0, so a refused change that got through would show
    // as another number in the description.
    std::unique_ptr<RexaInstrumentSetupC> storedSetup() const
    {
        return std::make_unique<RexaInstrumentSetupC>(stored(DCI_RexaInstrumentSetup), RexaSetupDataC(), 1.0,
                                                      d_RefC<TechnicalPointC>(), d_RefC<TechnicalPointC>(),
                                                      d_RefC<TechnicalPointC>(), d_RefC<InstrumentInfoC>());
    }
    std::unique_ptr<RexaCalibrationC> storedCalibration() const
    {
        return std::make_unique<RexaCalibrationC>(stored(DCI_RexaCalibration), RexaCalibrationDataC(),
                                                  d_RefC<InstrumentInfoC>());
    }
    // A correction is only data and a time; it takes no references.
    std::unique_ptr<RexaCorrectionC> storedCorrection() const
    {
        return std::make_unique<RexaCorrectionC>(stored(DCI_RexaCorrection), RexaCorrectionDataC(), 1.0);
    }
    // A block passed in becomes the measurement's own and must come from new; the caller does not
    // delete it. Without one, the measurement starts with no block.
    std::unique_ptr<RexaMeasurementC> storedMeasurement(GenericResultC* block = nullptr) const
    {
        return std::make_unique<RexaMeasurementC>(
            stored(DCI_RexaMeasurement), d_RefC<TechnicalPointC>(), d_RefC<RexaInstrumentSetupC>(),
            d_RefC<RexaCalibrationC>(), d_RefC<ApplicationC>(), d_RefC<RexaCorrectionC>(), RexaMeasDataC(),
            RexaMeasurementC::MeasurementPurposeKindT{0}, block);
    }
};

// The unique ids of references, 0 for a null one.
std::vector<uint32_t> rexaUniqueIds(const std::vector<d_Ref_AnyC>& references)
{
    // The untyped reference lets one list hold points, set-ups, calibrations and applications
    // together.
    std::vector<uint32_t> ids;
    for (const d_Ref_AnyC& reference : references) {
        ids.push_back(reference.get_object_id().get_unique_id());
    }
    return ids;
}

TEST_F(RexaTest, NewObjectsHaveNullReferencesAndZeroValues)
{
    // Being const, the set-up is only read. All that follows comes from the default constructor.
    const RexaInstrumentSetupC setup;
    EXPECT_TRUE(setup.getStationTechPoint().is_null());
    EXPECT_TRUE(setup.getSourceStationTechPoint().is_null());
    EXPECT_TRUE(setup.getBackSideTechPoint().is_null());
    EXPECT_TRUE(setup.getInstrumentInfo().is_null());
    EXPECT_EQ(setup.getModificationTime(), 0.0);
    EXPECT_TRUE(setup.getRexaSetupData().isEqual(RexaSetupDataC()));
    EXPECT_EQ(RexaCorrectionC().getModificationTime(), 0.0);
    EXPECT_TRUE(RexaCalibrationC().getInstrumentInfo().is_null());

    RexaMeasurementC measurement;
    EXPECT_TRUE(measurement.getResultTechPoint().is_null());
    EXPECT_TRUE(measurement.getRexaInstrumentSetup().is_null());
    EXPECT_TRUE(measurement.getRexaCalibration().is_null());
    EXPECT_TRUE(measurement.getApplication().is_null());
    EXPECT_TRUE(measurement.getRexaCorrection().is_null());
    EXPECT_EQ(measurement.getMeasurementPurpose(), 0);
    // The second call would find a block if the first had made one.
    EXPECT_EQ(measurement.peekMeasurementResult(), nullptr);
    EXPECT_EQ(measurement.peekMeasurementResult(), nullptr) << "peeking makes no block";
    // A new object has no number yet, but its id already carries its class.
    EXPECT_EQ(measurement.get_object_id().get_class_id(), DCI_RexaMeasurement);
    EXPECT_EQ(setup.get_object_id().get_class_id(), DCI_RexaInstrumentSetup);
    EXPECT_EQ(RexaCalibrationC().get_object_id().get_class_id(), DCI_RexaCalibration);
    EXPECT_EQ(RexaCorrectionC().get_object_id().get_class_id(), DCI_RexaCorrection);
}

// A value set is the object's own: a later change of the caller's value
// does not reach it.
TEST_F(RexaTest, DataValuesAreStoredWhole)
{
    // The objects here are not stored, so their setters work without a transaction.
    RexaInstrumentSetupC setup;
    RexaSetupDataC data;
    data.setInstrumentHeight(1.5f);
    // 0x5 sets bits 0 and 2, and the second mask clears nothing.
    data.modifySetupStatus(0x5, 0);
    setup.setRexaSetupData(data);
    // If the set-up kept a reference to the caller's data, its height would now read 2.0.
    data.setInstrumentHeight(2.0f);
    EXPECT_EQ(setup.getRexaSetupData().getInstrumentHeight(), 1.5f);
    EXPECT_EQ(setup.getRexaSetupData().getSetupStatus(), 0x5u);

    RexaMeasurementC measurement;
    RexaMeasDataC observation;
    observation.setReflectorName(u"PRISM");
    observation.setSlopeDistance(12.5);
    measurement.setRexaMeasData(observation);
    // The same check for the measurement: 12.5 must remain although the caller's value goes to
    // 1.0.
    observation.setSlopeDistance(1.0);
    EXPECT_EQ(measurement.getRexaMeasData().getSlopeDistance(), 12.5);
    EXPECT_EQ(std::u16string(measurement.getRexaMeasData().getReflectorName()), u"PRISM");
    measurement.setMeasurementPurpose(RexaMeasurementC::MeasurementPurposeKindT{3});
    EXPECT_EQ(measurement.getMeasurementPurpose(), 3);
}

// Each class created in one job and copied into the other: the copy keeps
// its values and clears every reference into the first job; a copy in the
// same job and a transient clone keep them all.
TEST_F(RexaTest, CopiesIntoAnotherJobClearTheirReferences)
{
    // The references get different numbers, from 11 upwards, so two of them swapped by a copy
    // would be noticed.
    const d_RefC<TechnicalPointC> station(stored(DCI_TechnicalPoint, 11));
    const d_RefC<TechnicalPointC> source(stored(DCI_TechnicalPoint, 12));
    const d_RefC<TechnicalPointC> backSide(stored(DCI_TechnicalPoint, 13));
    const d_RefC<InstrumentInfoC> instrument(stored(DCI_InstrumentInfo, 14));
    // A row holds the name, a maker for the given job, the copy constructor call, the list of
    // references and a text of the values. The list must be empty of targets in the other job,
    // while the text must stay the same.
    const OdmTest::CrossJobCopyCaseT cases[] = {
        {"instrument set-up",
         [&](d_DatabaseC* database) {
             auto* setup = new (database, "RexaInstrumentSetupC") RexaInstrumentSetupC();
             setup->setStationTechPoint(station);
             setup->setSourceStationTechPoint(source);
             setup->setBackSideTechPoint(backSide);
             setup->setInstrumentInfo(instrument);
             // 4.5 serves as the value in all rows. It differs from the default 0.0, so a copy
             // that forgot it would read 0.000000 instead of 4.500000.
             setup->setModificationTime(4.5);
             return setup;
         },
         OdmTest::copyConstructed<RexaInstrumentSetupC>("RexaInstrumentSetupC"),
         [](const d_ObjectC& o) {
             const auto& setup = dynamic_cast<const RexaInstrumentSetupC&>(o);
             // Only references named in this list are compared. One added to the class needs an
             // entry here and a setter call above, or a copy that keeps it across jobs goes
             // unnoticed.
             return std::vector<d_Ref_AnyC>{setup.getStationTechPoint(), setup.getSourceStationTechPoint(),
                                            setup.getBackSideTechPoint(), setup.getInstrumentInfo()};
         },
         [](const d_ObjectC& o) {
             return std::to_string(dynamic_cast<const RexaInstrumentSetupC&>(o).getModificationTime());
         }},
        {"calibration",
         [&](d_DatabaseC* database) {
             auto* calibration = new (database, "RexaCalibrationC") RexaCalibrationC();
             calibration->setInstrumentInfo(instrument);
             RexaCalibrationDataC data;
             // The calibration has no modification time, so the 4.5 goes into its data.
             data.setTiltingAxisError(4.5);
             calibration->setRexaCalibrationData(data);
             return calibration;
         },
         OdmTest::copyConstructed<RexaCalibrationC>("RexaCalibrationC"),
         [](const d_ObjectC& o) {
             return std::vector<d_Ref_AnyC>{dynamic_cast<const RexaCalibrationC&>(o).getInstrumentInfo()};
         },
         [](const d_ObjectC& o) {
             return std::to_string(
                 dynamic_cast<const RexaCalibrationC&>(o).getRexaCalibrationData().getTiltingAxisError());
         }},
        {"correction",
         [](d_DatabaseC* database) {
             // A correction has no references to clear. Its list is empty, and the row shows only
             // that the value survives.
             auto* correction = new (database, "RexaCorrectionC") RexaCorrectionC();
             correction->setModificationTime(4.5);
             return correction;
         },
         OdmTest::copyConstructed<RexaCorrectionC>("RexaCorrectionC"),
         [](const d_ObjectC&) { return std::vector<d_Ref_AnyC>{}; },
         [](const d_ObjectC& o) {
             return std::to_string(dynamic_cast<const RexaCorrectionC&>(o).getModificationTime());
         }},
        {"measurement",
         [&](d_DatabaseC* database) {
             auto* measurement = new (database, "RexaMeasurementC") RexaMeasurementC();
             // The measurement has five references, each to another class. All five are set, so
             // that none is null before the copy.
             measurement->setResultTechPoint(station);
             measurement->setRexaInstrumentSetup(d_RefC<RexaInstrumentSetupC>(stored(DCI_RexaInstrumentSetup, 15)));
             measurement->setRexaCalibration(d_RefC<RexaCalibrationC>(stored(DCI_RexaCalibration, 16)));
             measurement->setApplication(d_RefC<ApplicationC>(stored(DCI_Application, 17)));
             measurement->setRexaCorrection(d_RefC<RexaCorrectionC>(stored(DCI_RexaCorrection, 18)));
             RexaMeasDataC data;
             data.setHorizontalAngle(4.5);
             measurement->setRexaMeasData(data);
             return measurement;
         },
         OdmTest::copyConstructed<RexaMeasurementC>("RexaMeasurementC"),
         [](const d_ObjectC& o) {
             const auto& measurement = dynamic_cast<const RexaMeasurementC&>(o);
             return std::vector<d_Ref_AnyC>{measurement.getResultTechPoint(), measurement.getRexaInstrumentSetup(),
                                            measurement.getRexaCalibration(), measurement.getApplication(),
                                            measurement.getRexaCorrection()};
         },
         [](const d_ObjectC& o) {
             return std::to_string(dynamic_cast<const RexaMeasurementC&>(o).getRexaMeasData().getHorizontalAngle());
         }},
    };
    for (const OdmTest::CrossJobCopyCaseT& c : cases) {
        OdmTest::expectCrossJobCopy(c, *m_database, *m_other);
    }
}

// Each refused change - a reference into another job, a block over the
// limit, a change without a transaction, an assignment bringing in a
// reference of another job - leaves the stored object as it was, unmarked.
TEST_F(RexaTest, RefusedChangesLeaveTheObjectUnchangedAndUnmarked)
{
    // Each cast is to a reference: a change paired with the maker of another class throws
    // std::bad_cast instead of touching a wrong object.
    auto setup = [](d_ObjectC& o) -> RexaInstrumentSetupC& { return dynamic_cast<RexaInstrumentSetupC&>(o); };
    auto calibration = [](d_ObjectC& o) -> RexaCalibrationC& { return dynamic_cast<RexaCalibrationC&>(o); };
    auto correction = [](d_ObjectC& o) -> RexaCorrectionC& { return dynamic_cast<RexaCorrectionC&>(o); };
    auto measurement = [](d_ObjectC& o) -> RexaMeasurementC& { return dynamic_cast<RexaMeasurementC&>(o); };
    // The text covers every reference, the time and the height, so a refused change that still
    // altered one of them is caught.
    auto showSetup = [](const d_ObjectC& o) {
        const auto& s = dynamic_cast<const RexaInstrumentSetupC&>(o);
        std::string text = std::to_string(s.getModificationTime());
        for (uint32_t id : rexaUniqueIds({s.getStationTechPoint(), s.getSourceStationTechPoint(),
                                          s.getBackSideTechPoint(), s.getInstrumentInfo()})) {
            text += " " + std::to_string(id);
        }
        return text + " " + std::to_string(s.getRexaSetupData().getInstrumentHeight());
    };
    auto showCalibration = [](const d_ObjectC& o) {
        const auto& c = dynamic_cast<const RexaCalibrationC&>(o);
        return std::to_string(c.getInstrumentInfo().get_object_id().get_unique_id()) + " " +
               std::to_string(c.getRexaCalibrationData().getTiltingAxisError());
    };
    auto showCorrection = [](const d_ObjectC& o) {
        const auto& c = dynamic_cast<const RexaCorrectionC&>(o);
        return std::to_string(c.getModificationTime()) + " " + std::to_string(c.getRexaCorrectionData().getPressure());
    };
    // The purpose is part of the text because an assignment could copy it before a reference is
    // refused.
    auto showMeasurement = [](const d_ObjectC& o) {
        const auto& m = dynamic_cast<const RexaMeasurementC&>(o);
        std::string text = std::to_string(m.getMeasurementPurpose());
        for (uint32_t id : rexaUniqueIds({m.getResultTechPoint(), m.getRexaInstrumentSetup(), m.getRexaCalibration(),
                                          m.getApplication(), m.getRexaCorrection()})) {
            text += " " + std::to_string(id);
        }
        // The block appears as 1 or 0. It is peeked at, since getMeasurementResult would make a
        // block and so change the object being described.
        return text + " " + std::to_string(m.peekMeasurementResult() != nullptr) + " " +
               std::to_string(m.getRexaMeasData().getSlopeDistance());
    };
    // The makers turn the typed pointer into one to the base class, which is what the table takes.
    auto makeSetup = [&] { return std::unique_ptr<d_ObjectC>(storedSetup()); };
    auto makeCalibration = [&] { return std::unique_ptr<d_ObjectC>(storedCalibration()); };
    auto makeCorrection = [&] { return std::unique_ptr<d_ObjectC>(storedCorrection()); };
    auto makeMeasurement = [&] { return std::unique_ptr<d_ObjectC>(storedMeasurement()); };
    RexaMeasDataC observation;
    observation.setSlopeDistance(3.0);
    // This set-up is not stored, so it accepts a reference into the second job. The refusal comes
    // only when it is assigned to a set-up stored in the first.
    RexaInstrumentSetupC foreignSetup;
    foreignSetup.setBackSideTechPoint(d_RefC<TechnicalPointC>(elsewhere(DCI_TechnicalPoint)));
    RexaMeasurementC foreignMeasurement;
    foreignMeasurement.setRexaCorrection(d_RefC<RexaCorrectionC>(elsewhere(DCI_RexaCorrection)));
    // Purpose 9 is allowed in itself. It would appear in the description if the assignment copied
    // anything before refusing the foreign correction.
    foreignMeasurement.setMeasurementPurpose(RexaMeasurementC::MeasurementPurposeKindT{9});
    RexaCalibrationC foreignCalibration;
    foreignCalibration.setInstrumentInfo(d_RefC<InstrumentInfoC>(elsewhere(DCI_InstrumentInfo)));

    // The flag after the error number says whether the change runs inside a transaction. Rows with
    // 20015 and 20020 need one, so that the value itself is what gets refused; rows with 20047 go
    // without, and there any change to a stored object fails.
    const OdmTest::RefusedChangeCaseT cases[] = {
        {"set-up station", 20015, true, makeSetup,
         [&](d_ObjectC& o) { setup(o).setStationTechPoint(d_RefC<TechnicalPointC>(elsewhere(DCI_TechnicalPoint))); },
         showSetup},
        {"set-up source station", 20015, true, makeSetup,
         [&](d_ObjectC& o) {
             setup(o).setSourceStationTechPoint(d_RefC<TechnicalPointC>(elsewhere(DCI_TechnicalPoint)));
         },
         showSetup},
        {"set-up back side", 20015, true, makeSetup,
         [&](d_ObjectC& o) { setup(o).setBackSideTechPoint(d_RefC<TechnicalPointC>(elsewhere(DCI_TechnicalPoint))); },
         showSetup},
        {"set-up instrument", 20015, true, makeSetup,
         [&](d_ObjectC& o) { setup(o).setInstrumentInfo(d_RefC<InstrumentInfoC>(elsewhere(DCI_InstrumentInfo))); },
         showSetup},
        {"set-up assigned a foreign back side", 20015, true, makeSetup,
         [&](d_ObjectC& o) { setup(o) = foreignSetup; }, showSetup},
        {"set-up time without transaction", 20047, false, makeSetup,
         [&](d_ObjectC& o) { setup(o).setModificationTime(8.0); }, showSetup},
        {"set-up data without transaction", 20047, false, makeSetup,
         [&](d_ObjectC& o) {
             // Filling the local data needs no transaction; only handing it to the stored set-up
             // does.
             RexaSetupDataC data;
             data.setInstrumentHeight(1.25f);
             setup(o).setRexaSetupData(data);
         },
         showSetup},
        {"calibration instrument", 20015, true, makeCalibration,
         [&](d_ObjectC& o) {
             calibration(o).setInstrumentInfo(d_RefC<InstrumentInfoC>(elsewhere(DCI_InstrumentInfo)));
         },
         showCalibration},
        {"calibration assigned a foreign instrument", 20015, true, makeCalibration,
         [&](d_ObjectC& o) { calibration(o) = foreignCalibration; }, showCalibration},
        {"calibration data without transaction", 20047, false, makeCalibration,
         [&](d_ObjectC& o) {
             RexaCalibrationDataC data;
             data.setTiltingAxisError(0.5);
             calibration(o).setRexaCalibrationData(data);
         },
         showCalibration},
        {"correction time without transaction", 20047, false, makeCorrection,
         [&](d_ObjectC& o) { correction(o).setModificationTime(8.0); }, showCorrection},
        {"correction assigned without transaction", 20047, false, makeCorrection,
         [&](d_ObjectC& o) {
             // The other correction is not stored and can be changed freely. The assignment to the
             // stored one is what lacks the transaction.
             RexaCorrectionC other;
             other.setModificationTime(8.0);
             correction(o) = other;
         },
         showCorrection},
        {"measurement result point", 20015, true, makeMeasurement,
         [&](d_ObjectC& o) {
             measurement(o).setResultTechPoint(d_RefC<TechnicalPointC>(elsewhere(DCI_TechnicalPoint)));
         },
         showMeasurement},
        {"measurement set-up", 20015, true, makeMeasurement,
         [&](d_ObjectC& o) {
             measurement(o).setRexaInstrumentSetup(d_RefC<RexaInstrumentSetupC>(elsewhere(DCI_RexaInstrumentSetup)));
         },
         showMeasurement},
        {"measurement calibration", 20015, true, makeMeasurement,
         [&](d_ObjectC& o) {
             measurement(o).setRexaCalibration(d_RefC<RexaCalibrationC>(elsewhere(DCI_RexaCalibration)));
         },
         showMeasurement},
        {"measurement application", 20015, true, makeMeasurement,
         [&](d_ObjectC& o) { measurement(o).setApplication(d_RefC<ApplicationC>(elsewhere(DCI_Application))); },
         showMeasurement},
        {"measurement correction", 20015, true, makeMeasurement,
         [&](d_ObjectC& o) {
             measurement(o).setRexaCorrection(d_RefC<RexaCorrectionC>(elsewhere(DCI_RexaCorrection)));
         },
         showMeasurement},
        {"measurement block over 15000 bytes", 20020, true, makeMeasurement,
         [&](d_ObjectC& o) {
             // One byte over the limit: 15001 against 15000. The block is a local variable, so the
             // measurement must not take ownership of it when it refuses; it would otherwise
             // delete an object that is not on the heap.
             GenericResultC block("big", RexaMeasurementC::c_blockCapacity + 1);
             measurement(o).setMeasurementResult(&block);
         },
         showMeasurement},
        {"measurement assigned a foreign correction", 20015, true, makeMeasurement,
         [&](d_ObjectC& o) { measurement(o) = foreignMeasurement; }, showMeasurement},
        {"measurement data without transaction", 20047, false, makeMeasurement,
         [&](d_ObjectC& o) { measurement(o).setRexaMeasData(observation); }, showMeasurement},
        {"measurement block made without transaction", 20047, false, makeMeasurement,
         [&](d_ObjectC& o) { (void)measurement(o).getMeasurementResult("result"); }, showMeasurement},
    };
    for (const OdmTest::RefusedChangeCaseT& c : cases) {
        OdmTest::expectRefused(c);
    }
}

// Accepted changes and assignments mark a stored object, so they are written.
TEST_F(RexaTest, ChangesAndAssignmentsMarkTheStoredObject)
{
    // The sources below are not stored and refer into the first job, the same one as the stored
    // targets, so the assignments are allowed.
    const d_RefC<TechnicalPointC> point(stored(DCI_TechnicalPoint, 3));
    RexaInstrumentSetupC source;
    source.setStationTechPoint(point);
    source.setBackSideTechPoint(point);
    source.setModificationTime(6.0);
    RexaMeasurementC sourceMeasurement;
    sourceMeasurement.setResultTechPoint(point);
    (void)sourceMeasurement.getMeasurementResult("values");

    // The sources were filled before this point; only changes to the stored objects need the
    // transaction.
    d_TransactionC transaction;
    transaction.begin();
    std::unique_ptr<RexaInstrumentSetupC> setup = storedSetup();
    // The id is saved because the assignment must replace the values but not the identity.
    const ObjectIdC setupId = setup->get_object_id();
    *setup = source;
    EXPECT_EQ(setup->get_state(), d_ObjectC::Modified);
    EXPECT_EQ(setup->get_object_id(), setupId);
    EXPECT_EQ(setup->getStationTechPoint().get_object_id(), point.get_object_id());
    EXPECT_EQ(setup->getBackSideTechPoint().get_object_id(), point.get_object_id()) << "one point may be both";
    EXPECT_EQ(setup->getModificationTime(), 6.0);

    std::unique_ptr<RexaCorrectionC> correction = storedCorrection();
    // A single setter marks the object just as an assignment does.
    correction->setModificationTime(2.0);
    EXPECT_EQ(correction->get_state(), d_ObjectC::Modified);

    std::unique_ptr<RexaMeasurementC> measurement = storedMeasurement();
    *measurement = sourceMeasurement;
    EXPECT_EQ(measurement->get_state(), d_ObjectC::Modified);
    // Without a block the next line would compare a null pointer and pass for the wrong reason.
    ASSERT_NE(measurement->peekMeasurementResult(), nullptr);
    EXPECT_NE(measurement->peekMeasurementResult(), sourceMeasurement.peekMeasurementResult()) << "a copy of its own";
    EXPECT_EQ(measurement->getResultTechPoint().get_object_id(), point.get_object_id());
    // Nothing made here is meant to be committed, so the transaction is aborted.
    transaction.abort();
}

TEST_F(RexaTest, TheMeasurementMakesOneBlockOnDemandAndOwnsIt)
{
    std::unique_ptr<RexaMeasurementC> measurement = storedMeasurement();
    d_TransactionC transaction;
    transaction.begin();
    // The first call makes a block of type "first" at full capacity. The block is part of the
    // measurement's stored state, so making it already marks the measurement.
    GenericResultC* block = measurement->getMeasurementResult("first");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(measurement->get_state(), d_ObjectC::Modified);
    EXPECT_EQ(block->getCapacity(), RexaMeasurementC::c_blockCapacity);
    // The name given counts only when a block is made. This call returns the existing one, whose
    // type stays "first".
    EXPECT_EQ(measurement->getMeasurementResult("second"), block);
    EXPECT_STREQ(block->getResultType(), "first");
    EXPECT_EQ(measurement->peekMeasurementResult(), block);

    // The measurement is made clean first, so that the mark seen after the next call must come
    // from that call.
    measurement->mark_clean();
    // Setting the block already held must not delete it as the old one, or the measurement would
    // keep a pointer to freed memory. It still counts as a change.
    measurement->setMeasurementResult(block);
    EXPECT_EQ(measurement->peekMeasurementResult(), block) << "the held block stays";
    EXPECT_EQ(measurement->get_state(), d_ObjectC::Modified);

    // Null takes the block away. The old pointer is not used after this.
    measurement->setMeasurementResult(nullptr);
    EXPECT_EQ(measurement->peekMeasurementResult(), nullptr);

    // The block comes from new because the measurement takes it over when it is set.
    auto* handedOver = new GenericResultC("handed", RexaMeasurementC::c_blockCapacity);
    measurement->setMeasurementResult(handedOver);
    measurement->mark_clean();
    // Deleting the block must reach the measurement, which would otherwise hold a dead pointer and
    // delete it a second time. The loss also counts as a change, so the measurement goes from
    // clean to modified.
    delete handedOver;
    EXPECT_EQ(measurement->peekMeasurementResult(), nullptr) << "a block deleted from outside is forgotten";
    EXPECT_EQ(measurement->get_state(), d_ObjectC::Modified);
    transaction.abort();
}

// The first change of a clean block marks the measurement; later changes
// tell it nothing more until the measurement is marked clean with its block.
TEST_F(RexaTest, ABlockChangeNotifiesTheMeasurementOnceUntilItIsClean)
{
    // The constructor takes the block over, as it would when an object is loaded. The plain
    // pointer stays usable as long as the measurement lives.
    auto* block = new GenericResultC("values", RexaMeasurementC::c_blockCapacity);
    std::unique_ptr<RexaMeasurementC> measurement = storedMeasurement(block);
    d_TransactionC transaction;
    transaction.begin();
    EXPECT_EQ(measurement->get_state(), d_ObjectC::Stored) << "a loaded block is clean";
    // The change goes to the block alone; the measurement learns of it only through the block's
    // notice.
    block->setVariant("a", VariantC(VariantC::VT_Long, 1));
    EXPECT_EQ(measurement->get_state(), d_ObjectC::Modified);

    // Only the object is set clean here, not its block: a second change
    // of the still modified block must not notify again.
    measurement->d_ObjectC::mark_clean();
    // The block is still modified from "a", so it stays silent and the measurement remains Stored.
    // This is why both must be cleaned together: otherwise a later block change would go unmarked.
    block->setVariant("b", VariantC(VariantC::VT_Long, 2));
    EXPECT_EQ(measurement->get_state(), d_ObjectC::Stored);

    // The measurement's own mark_clean also cleans its block, which makes the block ready to give
    // notice again.
    measurement->mark_clean();
    EXPECT_FALSE(block->isModified());
    // The block goes from clean to modified once more, so the notice is sent again.
    block->setVariant("c", VariantC(VariantC::VT_Long, 3));
    EXPECT_EQ(measurement->get_state(), d_ObjectC::Modified);
    transaction.abort();
}

TEST_F(RexaTest, ACloneHasItsOwnCleanBlock)
{
    RexaMeasurementC measurement;
    // The variant leaves the original's block modified, which the last check depends on.
    measurement.getMeasurementResult("values")->setVariant("a", VariantC(VariantC::VT_Long, 1));
    // The clone is not part of any job, and the test owns it.
    const std::unique_ptr<d_ObjectC> copy(measurement.clone());
    const GenericResultC* cloned = dynamic_cast<const RexaMeasurementC&>(*copy).peekMeasurementResult();
    ASSERT_NE(cloned, nullptr);
    // Two blocks with equal content: if both measurements shared one, each would delete it.
    EXPECT_NE(cloned, measurement.peekMeasurementResult());
    EXPECT_TRUE(cloned->isEqual(*measurement.peekMeasurementResult()));
    // The copied content counts as fresh, although the original's block has just been changed.
    EXPECT_FALSE(cloned->isModified());
}

TEST_F(RexaTest, TheFiltersKeepTheirCriteria)
{
    RexaMeasurementC measurement;
    // The measurement belongs to application 3 of the first job, which the parent filter is
    // compared with below.
    measurement.setApplication(d_RefC<ApplicationC>(stored(DCI_Application, 3)));

    // The masks do not overlap: bits 1 and 2 are asked for, bit 0 is ruled out. Different values
    // also show if the two were swapped.
    RexaMeasStatusFilterC status(0x6, 0x1);
    EXPECT_EQ(status.getFilterType(), FT_RexaMeasStatus);
    EXPECT_EQ(status.getPositiveMask(), 0x6u);
    EXPECT_EQ(status.getNegativeMask(), 0x1u);
    RexaMeasTechPointFilterC point(d_RefC<TechnicalPointC>(stored(DCI_TechnicalPoint, 4)));
    EXPECT_EQ(point.getFilterType(), FT_RexaMeasTechPoint);
    EXPECT_EQ(point.getTechPointRef().get_object_id(), stored(DCI_TechnicalPoint, 4));
    // Both are left to the storage's record filter.
    EXPECT_FALSE(status.meets_condition(&measurement));
    EXPECT_FALSE(point.meets_condition(&measurement));

    RexaMeasParentFilterC parent{d_Ref_AnyC(stored(DCI_Application, 3))};
    EXPECT_EQ(parent.getFilterType(), FT_RexaMeasParent);
    // Unlike the other two, the parent filter can decide in memory, by comparing the measurement's
    // application with its own.
    EXPECT_TRUE(parent.meets_condition(&measurement));
    // The copy is taken before the filter moves on to application 4, so it must still ask for 3.
    const std::unique_ptr<AnyFilterC> copy(parent.clone());
    parent.setParent(d_Ref_AnyC(stored(DCI_Application, 4)));
    EXPECT_FALSE(parent.meets_condition(&measurement));
    // The call goes through the base class, as it does for code that holds just an AnyFilterC.
    EXPECT_TRUE(copy->meets_condition(static_cast<const d_ObjectC*>(&measurement)));
    // Both now have number 4, the filter's in the first job and the measurement's in the second.
    // Comparing numbers alone would wrongly match.
    measurement.setApplication(d_RefC<ApplicationC>(elsewhere(DCI_Application, 4)));
    EXPECT_FALSE(parent.meets_condition(&measurement)) << "the same unique id in another job";

    // Constructor and setter both accept only a reference to an application; a point or a feature
    // gives 20005.
    EXPECT_EQ(dbErrorOf([&] { RexaMeasParentFilterC wrong{d_Ref_AnyC(stored(DCI_TechnicalPoint, 3))}; }), 20005u);
    EXPECT_EQ(dbErrorOf([&] { parent.setParent(d_Ref_AnyC(stored(DCI_Feature, 3))); }), 20005u);
    // The refused feature left the earlier criterion in place.
    EXPECT_EQ(parent.getParent().get_object_id(), stored(DCI_Application, 4));
    // Asking about no measurement at all is an error, not a mismatch.
    EXPECT_EQ(dbErrorOf([&] { (void)parent.meets_condition(static_cast<const RexaMeasurementC*>(nullptr)); }),
              20003u);
}

class RexaMeasurementSetTest : public OdmTest::ObjectLayerFixture {
protected:
    // The base class sets up first; then the storage is told to keep copies of the measurements,
    // so that a later transaction has something to list.
    void SetUp() override
    {
        ObjectLayerFixture::SetUp();
        storage().keepCopiesOf({DCI_RexaMeasurement});
    }

    // Runs the iterator to its end, so it cannot be read a second time. A std::set drops order and
    // duplicates: the sort order is checked by the key the storage was given, and the number of
    // entries by count.
    static std::set<uint32_t> listed(d_IteratorC<d_RefC<RexaMeasurementC>>& iterator)
    {
        std::set<uint32_t> uniqueIds;
        d_RefC<RexaMeasurementC> element;
        while (iterator.next(element)) {
            uniqueIds.insert(element.get_object_id().get_unique_id());
        }
        return uniqueIds;
    }
};

// The set lists the measurements of its application only, by sort key 2
// unless told otherwise; the caller's filter narrows it, but a second
// application filter is refused.
TEST_F(RexaMeasurementSetTest, TheSetListsTheMeasurementsOfItsApplication)
{
    // Only plain numbers are carried over to the second transaction; the object pointers stay
    // within the block below.
    std::set<uint32_t> mine;
    uint32_t ownerId = 0;
    {
        d_TransactionC transaction;
        transaction.begin();
        // Memory records stand in for the applications, which works because they are stored under
        // the applications' class id.
        OdmTest::MemoryRecordC* owner = OdmTest::MemoryRecordC::create(m_database.get(), 1);
        OdmTest::MemoryRecordC* stranger = OdmTest::MemoryRecordC::create(m_database.get(), 2);
        std::vector<RexaMeasurementC*> measurements;
        // The first and third measurement belong to the owner and the second to the stranger, so a
        // set that ignored its application would list three instead of two.
        for (OdmTest::MemoryRecordC* application : {owner, stranger, owner}) {
            auto* measurement = new (m_database.get(), "RexaMeasurementC") RexaMeasurementC();
            // The detour over the untyped reference is needed because a memory record is no
            // ApplicationC.
            measurement->setApplication(d_RefC<ApplicationC>(d_Ref_AnyC(application)));
            measurements.push_back(measurement);
        }
        // The checkpoint gives the new objects their numbers while the transaction stays open, so
        // the numbers can be read from the objects before the commit.
        transaction.checkpoint();
        ownerId = owner->get_unique_id();
        mine = {measurements[0]->get_unique_id(), measurements[2]->get_unique_id()};
        transaction.commit();
    }

    d_TransactionC transaction;
    transaction.begin();
    // The owner is fetched anew by its number, as the pointer from the first transaction is no
    // longer to be used.
    d_ObjectC* owner = d_Ref_AnyC(ObjectIdC(m_database->get_database_ref(), DCI_Application, ownerId)).get_object();
    ASSERT_NE(owner, nullptr);
    const RexaMeasurementSetC set(owner);

    d_IteratorC<d_RefC<RexaMeasurementC>> all;
    // No filter and no sort criterion: the application is the only restriction, and the set's
    // default key applies.
    set.select(nullptr, nullptr, all);
    EXPECT_EQ(listed(all), mine);
    EXPECT_EQ(storage().lastSortKey(), RexaMeasurementSetC::c_countKey);
    d_IteratorC<d_RefC<RexaMeasurementC>> fromSetup;
    // setupIterator must list the same measurements as a plain select.
    set.setupIterator(nullptr, fromSetup);
    EXPECT_EQ(listed(fromSetup), mine);
    // An explicit criterion takes the place of the default, so the storage should see key 0.
    const SortCriterionC<RexaMeasurementC> byUniqueId(SO_Descending, 0);
    d_IteratorC<d_RefC<RexaMeasurementC>> sorted;
    set.select(nullptr, &byUniqueId, sorted);
    EXPECT_EQ(storage().lastSortKey(), 0);

    // The stranger's measurement is not counted: two of the three remain.
    EXPECT_EQ(set.count(nullptr), 2u);
    EXPECT_EQ(set.cardinality(), 2u);
    EXPECT_FALSE(set.isEmpty());
    // The point filter is the storage's: tested here in memory it passes
    // nothing, so the narrowed set is empty.
    RexaMeasTechPointFilterC byPoint(d_RefC<TechnicalPointC>{});
    // The count falls from 2 to 0, which shows that the caller's filter is applied on top of the
    // application.
    EXPECT_EQ(set.count(&byPoint), 0u);

    // It names the very application the set already has and is refused all the same: what counts
    // is the kind of filter, not its value.
    RexaMeasParentFilterC secondParent{d_Ref_AnyC(owner)};
    d_IteratorC<d_RefC<RexaMeasurementC>> refused;
    EXPECT_EQ(dbErrorOf([&] { set.select(&secondParent, nullptr, refused); }), 20023u);
    // count keeps the same rule as select, so neither can be used to get around it.
    EXPECT_EQ(dbErrorOf([&] { (void)set.count(&secondParent); }), 20023u);
    transaction.abort();
}

TEST_F(RexaMeasurementSetTest, TheSetOfAnApplicationOutsideTheJobIsEmptyWithoutAskingTheStorage)
{
    // The record is a local object created in no database, so it has no place in a job where
    // measurements could refer to it.
    OdmTest::MemoryRecordC application(1);
    const RexaMeasurementSetC set(&application);
    // The calls are counted only after the set exists, so the comparison at the end covers just
    // the queries.
    const std::size_t callsBefore = storage().calls().size();
    d_IteratorC<d_RefC<RexaMeasurementC>> iterator;
    set.select(nullptr, nullptr, iterator);
    // The iterator is set up but already at its end, so a caller's loop runs zero times and needs
    // no special case.
    EXPECT_FALSE(iterator.not_done());
    EXPECT_EQ(set.count(nullptr), 0u);
    EXPECT_EQ(set.cardinality(), 0u);
    EXPECT_TRUE(set.isEmpty());
    // An equal number of calls shows that all four answers were given without a query to the
    // storage.
    EXPECT_EQ(storage().calls().size(), callsBefore);
}

}  // namespace
