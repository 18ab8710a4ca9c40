// The framework's point id line (150) and quality line (154) on their
// models: which models they take, what they show, and what the point id
// line hands back.
#include "appframe/ABL_PointIdLine.h"
#include "appframe/ABL_QualityLine.h"
#include "appframe/ABL_SurveyModel.h"
#include "uikit/GUI_EditCtrl.h"
#include "uikit/GUI_Model.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using CrsT = SDI::CoordinateReferenceSystemC;

// A survey model held for the test: a line takes its own reference.
struct HeldSurveyModelT {
    HeldSurveyModelT() { model->AddRef(); }
    ~HeldSurveyModelT() { model->Release(); }
    ABL::SurveyModelC* model = new ABL::SurveyModelC;
};

TEST(PointIdLineTest, ShowsTheModelsIdAndHandsTheTypedIdBack)
{
    ABL::PointIdLineCtrlC line;
    auto* other = new GUI::ModelC; // the caller keeps a refused model
    other->AddRef();
    EXPECT_FALSE(line.SetModel(other)) << "only a point-id model";
    other->Release();

    HeldSurveyModelT held;
    ABL::SurveyModelC& model = *held.model;
    model.SetPointId(u"P17", false);
    ASSERT_TRUE(line.SetModel(&model));
    EXPECT_EQ(line.GetStringInputCtrl()->GetValueStr(), StringC(u"P17"));
    EXPECT_EQ(line.GetCtrlState(), GUI::BaseCtrlC::CS_ReadWrite);

    model.SetPointId(u"P18", true);
    EXPECT_EQ(line.GetStringInputCtrl()->GetValueStr(), StringC(u"P18")) << "the line follows the model";
    model.SetPointIdAccessMode(true);
    EXPECT_EQ(line.GetCtrlState(), GUI::BaseCtrlC::CS_FocusUnable) << "a read-only id";
    model.SetPointIdAccessMode(false);

    line.GetStringInputCtrl()->SetValueStr(u"K1");
    line.GetSubject()->Notify(ABL::PointIdLineCtrlC::EV_ENTERED, 0);
    EXPECT_EQ(model.GetPointId(), StringC(u"K1")) << "ENTER hands the id to the model";
}

// The coordinate quality of position and height: m0 * sqrt(q11 + q22 + q33),
// empty while one of the three is missing.
TEST(QualityLineTest, ShowsThePositionsCoordinateQuality)
{
    ABL::QualityLineCtrlC line;
    auto* other = new GUI::ModelC; // the caller keeps a refused model
    other->AddRef();
    EXPECT_FALSE(line.SetModel(other)) << "only a survey model";
    other->Release();

    HeldSurveyModelT held;
    ABL::SurveyModelC& model = *held.model;
    ASSERT_TRUE(line.SetModel(&model));
    EXPECT_TRUE(line.GetValueInputCtrl()->IsEmpty()) << "no position";

    const struct {
        unsigned long valid;
        bool shown;
    } cases[] = {{0x7, true}, {0x3, false}, {0x0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.valid);
        SDI::PositionC position;
        position.SetCRS(CrsT(CrsT::CoordSystemKindT{2}, CrsT::GeodeticDatumKindT{0}, CrsT::HeightKindT{1}));
        position.SetCoords(SDI::CoordinatePointC(0.8, 0.1, 400.0));
        position.SetQuality(SDI::CoordinateQualityC(2.0f, SDI::QMatrixC(1e-4f, 0.0f, 0.0f, 4e-4f, 0.0f, 9e-4f), c.valid));
        model.SetPosition(position);
        ASSERT_EQ(line.GetValueInputCtrl()->IsEmpty(), !c.shown);
        if (c.shown) {
            EXPECT_NEAR(line.GetValueInputCtrl()->GetValueStd(), 2.0 * std::sqrt(1e-4 + 4e-4 + 9e-4), 1e-6);
        }
    }
    EXPECT_EQ(line.GetCtrlState(), GUI::BaseCtrlC::CS_FocusUnable);
}

} // namespace
