// The extras commands: which the framework holds while the library is
// loaded, which a set-out offers and which its tester lets run, over the
// set-out type, the slope method and the reference peg and manual slope
// flags; and what the function commands change.
#include "RoadJob.h"
#include "ProbeSetout.h"

#include "WYM_ExtrasCommands.h"
#include "WYM_HeightOverrides.h"
#include "WYM_ManualSlope.h"
#include "WYM_ProjectConfigModel.h"
#include "WYM_SetoutValueIds.h"

#include "appframe/ABL_CommandFactory.h"
#include "appframe/ABL_FactoryContainer.h"
#include "uikit/GUI_ComboLine.h"
#include "uikit/GUI_EditCtrl.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <memory>
#include <string>
#include <vector>

namespace WymExtrasTests {

using namespace WYM;

class ExtrasCommandsTest : public WymTest::RoadJobFixture {
protected:
    void SetUp() override
    {
        RoadJobFixture::SetUp();
        m_project = new ProjectConfigModelC();
        ASSERT_TRUE(ModelManagerC::Instance()->AddModel(m_project, MODEL_PROJECT_CONFIG));
    }
    // The method of that type, made at its first use, becomes the active one.
    WymTest::ProbeMethodC& Use(long type)
    {
        auto* method = dynamic_cast<WymTest::ProbeMethodC*>(m_config->Methods().GetSetoutMethodById(type));
        if (method == nullptr) {
            method = new WymTest::ProbeMethodC(type);
            EXPECT_TRUE(m_config->Methods().Add(method));
        }
        EXPECT_TRUE(m_config->Methods().SetActiveSetoutMethod(type));
        return *method;
    }
    static ABL::CommandFactoryI* Factory(long id) { return ABL::CommandFactoryContainerC::Instance()->GetFactory(id); }
    static bool Allowed(long id)
    {
        ExtraMenuExecTesterC tester;
        tester.SetCommandId(id);
        tester.SetMessagesDisabled(true);
        return tester.CanExecute();
    }

    ProjectConfigModelC* m_project = nullptr;
};

TEST_F(ExtrasCommandsTest, TheLoadedLibraryHoldsItsCommandsWithTheirTextsAndKinds)
{
    struct RowT {
        long id;
        long type; // 1 controller, 3 function
        unsigned short menuTok;
    };
    const std::vector<RowT> rows = {
        {5001, 1, 348}, {5002, 1, 631}, {5003, 3, 349}, {5004, 1, 474}, {5005, 1, 475}, {5006, 3, 476}, {5007, 1, 477},
        {5008, 1, 478}, {5009, 3, 479},
        {5013, 3, 65535}, {5014, 3, 370}, {5015, 3, 556}, {5016, 3, 679},
    };
    for (const RowT& row : rows) {
        ABL::CommandFactoryI* factory = Factory(row.id);
        ASSERT_NE(factory, nullptr) << row.id;
        EXPECT_EQ(factory->GetCommandType(), row.type) << row.id;
        EXPECT_EQ(factory->GetMenuTok(), row.menuTok) << row.id;
        EXPECT_EQ(factory->GetListTok(), 65535) << row.id;
        EXPECT_EQ(factory->GetApplId(), 10040UL) << row.id;
        std::unique_ptr<UTL::CommandI> command(factory->CreateCommandObject());
        ASSERT_NE(command, nullptr);
        EXPECT_NE(dynamic_cast<ExtraMenuExecTesterC*>(command->CreateExecuteTester().get()), nullptr) << row.id;
    }
}

// One set-out situation and the commands it offers and allows.
struct SituationT {
    long setoutType;
    long slopeMethod;
    short refPegPlaced; // value 118
    short slopeEntered; // value 124
    long designHeightType;
    std::vector<long> offered; // of the registered commands
    std::vector<long> allowed; // of all sixteen
};

TEST_F(ExtrasCommandsTest, OfferedAndAllowedBySetoutTypeSlopeMethodAndFlags)
{
    const std::vector<SituationT> cases = {
        // Stake stringline: heights, chainage steps; the height reset only after an entered height.
        {1, 0, 0, 0, 0, {5001, 5002, 5003, 5013, 5014, 5015}, {5001, 5010, 5011, 5013, 5014, 5015}},
        {1, 0, 0, 0, 1, {5001, 5002, 5003, 5013, 5014, 5015}, {5001, 5003, 5010, 5011, 5013, 5014, 5015}},
        {501, 0, 0, 0, 2, {5001, 5002, 5003, 5013}, {5001, 5003, 5010, 5011, 5013}},
        // Stake slope, method 1: the peg can be placed; the slope reset waits for an entered slope.
        {2, 1, 0, 0, 0, {5002, 5004, 5005, 5008, 5009, 5006, 5013, 5014, 5015}, {5004, 5005, 5008, 5009, 5013, 5014, 5015}},
        {2, 1, 0, 1, 0, {5002, 5004, 5005, 5008, 5009, 5006, 5013, 5014, 5015}, {5004, 5005, 5006, 5008, 5009, 5013, 5014, 5015}},
        // With the peg placed, slope entry, reset, peg and equalise are refused.
        {2, 1, 1, 1, 0, {5002, 5004, 5005, 5008, 5009, 5006, 5013, 5014, 5015}, {5008, 5013, 5015}},
        // Method 2 (rails): no peg, slopes always.
        {2, 2, 1, 1, 0, {5002, 5004, 5005, 5006, 5007, 5013, 5014, 5015}, {5004, 5005, 5006, 5007, 5013, 5014, 5015}},
        {4, 3, 0, 0, 1, {5002, 5004, 5005, 5007, 5013, 5014, 5015, 5009}, {5001, 5004, 5005, 5007, 5009, 5013, 5014, 5015}},
        {504, 0, 0, 0, 0, {5002, 5004, 5005, 5013}, {5001, 5004, 5005, 5009, 5013}},
        // Individual stringline: the search restarts.
        {7, 0, 0, 0, 0, {5001, 5002, 5003, 5013, 5014, 5015, 5016}, {5001, 5013, 5014, 5015, 5016}},
        {508, 0, 0, 0, 0, {5001, 5002, 5003, 5013, 5016}, {5001, 5013, 5016}},
        {507, 0, 0, 0, 0, {5001, 5002, 5003, 5013}, {5001, 5013}},
    };
    const std::vector<long> registered = {5001, 5002, 5003, 5004, 5005, 5006, 5007, 5008, 5009, 5013, 5014, 5015, 5016};
    for (const SituationT& c : cases) {
        WymTest::ProbeMethodC& method = Use(c.setoutType);
        m_roadConfig->SetSlopeMethod(c.slopeMethod);
        method.GetSetoutModel()->SetShort(SV_REFPEG_PLACED, ShortC(c.refPegPlaced, true));
        method.GetSetoutModel()->SetShort(SV_SLOPE_MANUAL, ShortC(c.slopeEntered, true));
        method.GetSetoutModel()->SetDesignHeightType(c.designHeightType);
        const std::string what = "type " + std::to_string(c.setoutType) + " slope method " +
                                 std::to_string(c.slopeMethod) + " peg " + std::to_string(c.refPegPlaced) +
                                 " entered " + std::to_string(c.slopeEntered);
        for (long id : registered) {
            const bool offered = std::find(c.offered.begin(), c.offered.end(), id) != c.offered.end();
            EXPECT_EQ(Factory(id)->IsAvailable(), offered) << what << ": offered " << id;
        }
        for (long id = 5001; id <= 5016; ++id) {
            if (id == 5012) {
                continue; // needs a current chainage and a layer: below
            }
            const bool allowed = std::find(c.allowed.begin(), c.allowed.end(), id) != c.allowed.end();
            EXPECT_EQ(Allowed(id), allowed) << what << ": allowed " << id;
        }
    }
}

TEST_F(ExtrasCommandsTest, NothingRunsWithoutTheModelsItNeeds)
{
    // No set-out method is active: no set-out model.
    for (long id : {5001, 5013, 5014}) {
        EXPECT_FALSE(Allowed(id)) << id;
    }
}

TEST_F(ExtrasCommandsTest, ChangingTheStringlineNeedsACurrentChainage)
{
    SetoutModelC& model = *Use(501).GetSetoutModel();
    EXPECT_FALSE(Allowed(5012)); // no current chainage, no layer
    model.SetChainage(SV_CUR_CHAINAGE, ChainageC(120.0, 0));
    EXPECT_FALSE(Allowed(5012)); // no selected layer
}

TEST_F(ExtrasCommandsTest, TheReferencePegIsPlacedOnlyFromMeasuredValues)
{
    SetoutModelC& model = *Use(2).GetSetoutModel();
    m_wizard->SetRefOffset(0.5);
    ABL::CommandFactoryI* place = Factory(5009);
    // Without a measured height nothing is placed.
    model.SetDouble(SV_SLOPE_CATCH_OFFSET, DoubleC(6.0, true));
    ASSERT_TRUE(place->ExecuteCommand());
    EXPECT_EQ(model.GetShort(SV_REFPEG_PLACED).GetSht(), 0);
    EXPECT_FALSE(model.GetDouble(SV_REFPEG_OFFSET).IsValid());
    model.SetDouble(SV_MEAS_H, DoubleC(412.25, true));
    ASSERT_TRUE(place->ExecuteCommand());
    EXPECT_EQ(model.GetShort(SV_REFPEG_PLACED).GetSht(), 1);
    EXPECT_DOUBLE_EQ(model.GetDouble(SV_REFPEG_HEIGHT).GetDbl(), 412.25);
    EXPECT_DOUBLE_EQ(model.GetDouble(SV_REFPEG_OFFSET).GetDbl(), 6.5);
    // Placed once, it is not placed again.
    EXPECT_FALSE(place->ExecuteCommand());
}

TEST_F(ExtrasCommandsTest, TheHeightResetGoesBackToTheDesign)
{
    WymTest::ProbeMethodC& method = Use(1);
    SetoutModelC& model = *method.GetSetoutModel();
    model.SetDesignHeightType(SetoutModelC::DH_Entered);
    ASSERT_TRUE(Factory(5003)->ExecuteCommand());
    EXPECT_EQ(model.GetDesignHeightType(), SetoutModelC::DH_Design);
    EXPECT_EQ(method.defCoordsCalls, 0); // no defined chainage: nothing to recompute
    model.SetDesignHeightType(SetoutModelC::DH_Dtm);
    model.SetChainage(SV_DEF_CHAINAGE, ChainageC(40.0, 0));
    ASSERT_TRUE(Factory(5003)->ExecuteCommand());
    EXPECT_EQ(method.defCoordsCalls, 1);
}

TEST_F(ExtrasCommandsTest, TheManualHeightStartsFromTheLastEntryAndWritesAllThree)
{
    SetoutModelC& model = *Use(1).GetSetoutModel();
    struct StartT {
        double last; // value 69, NAN: invalid
        double design; // value 58
        double shown;
    };
    const double N = std::nan("");
    for (const StartT& s : {StartT{N, N, 0.0}, StartT{N, 402.5, 402.5}, StartT{398.0, 402.5, 398.0}}) {
        model.SetDouble(SV_CUR_DESIGN_H, std::isnan(s.last) ? DoubleC() : DoubleC(s.last, true));
        model.SetDouble(SV_DESIGN_H, std::isnan(s.design) ? DoubleC() : DoubleC(s.design, true));
        ManualHeightEntryDlgC dialog;
        dialog.OnInitDialog();
        ASSERT_NE(dialog.GetHeightLine(), nullptr);
        EXPECT_DOUBLE_EQ(dialog.GetHeightLine()->GetValueInputCtrl()->GetValueStd(), s.shown);
        // Without a DTM job only the typed height is offered, and no DTM line.
        EXPECT_EQ(dialog.GetSourceLine()->GetComboBoxCtrl()->GetItemCount(), 1);
        EXPECT_EQ(dialog.GetDtmLine(), nullptr);
        EXPECT_EQ(dialog.GetHeightLine()->GetCtrlState(), GUI::BaseCtrlC::CS_ReadWrite);
    }
    ManualHeightEntryDlgC dialog;
    dialog.OnInitDialog();
    dialog.GetHeightLine()->GetValueInputCtrl()->SetValueStd(405.125);
    dialog.UpdateData();
    EXPECT_EQ(model.GetDesignHeightType(), SetoutModelC::DH_Entered);
    for (long id : {SV_DESIGN_H, SV_DESIGN_H_ENTERED, SV_CUR_DESIGN_H}) {
        EXPECT_DOUBLE_EQ(model.GetDouble(id).GetDbl(), 405.125) << id;
        EXPECT_TRUE(model.GetDouble(id).IsValid()) << id;
    }
}

TEST_F(ExtrasCommandsTest, TheSecondDtmIsSwitchedOffWithoutALine)
{
    SetoutModelC& model = *Use(1).GetSetoutModel();
    model.Set2ndDtmActive(true);
    SecondDtmHeightDlgC dialog;
    dialog.OnInitDialog();
    EXPECT_EQ(dialog.GetDtmLine(), nullptr); // the task has no DTM
    dialog.UpdateData(); // nothing to confirm: nothing written
    EXPECT_TRUE(model.Get2ndDtmActive());
    EXPECT_FALSE(model.GetStr(SV_DTM2_NAME).IsValid());
    dialog.OnF2Pressed();
    EXPECT_FALSE(model.Get2ndDtmActive());
}

TEST_F(ExtrasCommandsTest, TheManualSlopeStartsFromTheLastModeAndKeepsTheGradePositive)
{
    SetoutModelC& model = *Use(ST_STAKE_MANUAL_SLOPE).GetSetoutModel();
    ManualSlopeDlgC dialog;
    dialog.OnInitDialog();
    // The manual slope set-out offers two height modes.
    ASSERT_NE(dialog.GetModeLine(), nullptr);
    EXPECT_EQ(dialog.GetModeLine()->GetComboBoxCtrl()->GetItemCount(), 2);
    dialog.OnDialogActivated();
    // First use: the height difference mode; a missing grade starts at the default slope.
    EXPECT_EQ(dialog.GetModeLine()->GetComboBoxCtrl()->GetSelectedId(), 1);
    EXPECT_EQ(model.GetShort(SV_SLOPE_MAN_MODE).GetSht(), 1);
    EXPECT_DOUBLE_EQ(model.GetGrade(SV_SLOPE_MAN_RATIO).GetDbl(), ManualSlopeDlgC::DEFAULT_SLOPE_ANGLE);
    // A negative grade is shown and kept as its magnitude (the slope angle turned to the other side).
    const GradeC falling(DoubleC(std::numbers::pi - std::atan(4.0), true)); // -0.25: 1 down per 4 across
    ASSERT_NEAR(falling.GetGrade().GetDbl(), -0.25, 1e-12);
    model.SetGrade(SV_SLOPE_MAN_RATIO, falling);
    dialog.OnDialogActivated();
    EXPECT_NEAR(model.GetGrade(SV_SLOPE_MAN_RATIO).GetGrade().GetDbl(), 0.25, 1e-12);
    EXPECT_NEAR(dialog.GetSlopeLine()->GetValueInputCtrl()->GetValueStd(), 0.25, 1e-12);
}

TEST_F(ExtrasCommandsTest, TheManualSlopeFormsHeightsOnlyFromACentrelineHeight)
{
    WymTest::ProbeMethodC& method = Use(ST_STAKE_SLOPE);
    SetoutModelC& model = *method.GetSetoutModel();
    ManualSlopeDlgC dialog;
    dialog.OnInitDialog();
    dialog.OnDialogActivated();
    struct CaseT {
        long mode;
        double centreline; // NAN: missing
        double entered;
        double height; // 121 after F1, NAN: invalid
        double difference; // 122
    };
    const double N = std::nan("");
    const std::vector<CaseT> cases = {
        {1, 402.0, 1.5, 403.5, 1.5},
        {1, N, 1.5, N, 1.5},
        {0, 402.0, 401.25, 401.25, -0.75},
        {0, N, 401.25, 401.25, N},
    };
    for (const CaseT& c : cases) {
        ASSERT_TRUE(dialog.GetModeLine()->GetComboBoxCtrl()->SetSelectedId(c.mode));
        model.SetDouble(SV_CTL_HEIGHT, std::isnan(c.centreline) ? DoubleC() : DoubleC(c.centreline, true));
        model.SetDouble(SV_SLOPE_DEF_HINGE_HGT, DoubleC(999.0, true));
        model.SetDouble(SV_SLOPE_DEF_HINGE_REL, DoubleC(999.0, true));
        dialog.GetHeightLine()->GetValueInputCtrl()->SetValueStd(c.entered);
        dialog.GetOffsetLine()->GetValueInputCtrl()->SetValueStd(-6.5);
        dialog.OnF1Pressed();
        const std::string what = "mode " + std::to_string(c.mode) + " centreline " + std::to_string(c.centreline);
        EXPECT_EQ(model.GetShort(SV_SLOPE_MAN_MODE).GetSht(), c.mode) << what;
        for (auto [id, expected] : {std::pair{SV_SLOPE_DEF_HINGE_HGT, c.height}, std::pair{SV_SLOPE_DEF_HINGE_REL, c.difference}}) {
            if (std::isnan(expected)) {
                EXPECT_FALSE(model.GetDouble(id).IsValid()) << what << " value " << id;
            } else {
                ASSERT_TRUE(model.GetDouble(id).IsValid()) << what << " value " << id;
                EXPECT_NEAR(model.GetDouble(id).GetDbl(), expected, 1e-9) << what << " value " << id;
            }
        }
        EXPECT_DOUBLE_EQ(model.GetDouble(SV_SLOPE_DEF_HINGE_OFF).GetDbl(), -6.5);
        EXPECT_EQ(model.GetShort(SV_SLOPE_MANUAL).GetSht(), 1);
    }
    EXPECT_EQ(method.Count(5005), static_cast<long>(cases.size()));
}

} // namespace WymExtrasTests
