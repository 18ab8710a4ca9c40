// The survey model on a real configuration set: the survey modifier and the
// beep flags built from the occupation item, the defaults of a fresh model,
// which setters tell their observers, and copies.
#include "GBL_SurveyModel.h"
#include "GblConfigSetFixture.h"

#include "Cpi/CPI_ResultCodes.h"
#include "Qcf/QCF_OccupationConfig.h"
#include "obs/OBS_Observer.h"

#include <gtest/gtest.h>

namespace {

using GBL::SurveyModelC;

// Counts the notifications of one subject.
class SurveyModelCounterC : public OBS::CommandC {
public:
    // The observer calls back through the raw `this` given here, so a counter has to stay where it
    // was built. Events are counted from the attach onwards, and earlier ones are missed.
    explicit SurveyModelCounterC(OBS::SubjectC* subject) : m_observer(&SurveyModelCounterC::OnEvent, this)
    {
        m_observer.Attach(subject);
    }
    void OnEvent(unsigned short event, unsigned long param)
    {
        ++count;
        lastEvent = event;
        lastParam = param;
    }
    int count = 0;
    unsigned short lastEvent = 0;
    // Starts at a value other than 0, so that a test finding 0 knows an event delivered it.
    unsigned long lastParam = 99;

private:
    // Declared last, so it is built after the counts it reports into and destroyed before them.
    OBS::ObserverC m_observer;
};

class GblSurveyModelTest : public GBL::TEST::ConfigSetFixture {
protected:
    // Writes the occupation item of the current set.
    void WriteOccupation(uint8_t kind, uint8_t startMode, bool autoStop, bool autoStore, uint8_t endSurvey,
                         uint8_t beepFlags)
    {
        // The item is read first and then changed, so the fields not named here keep their current
        // values when it is activated.
        QCF::OccupationConfigC config;
        ASSERT_EQ(CPI::RC_OK, config.get());
        config.m_ucPointOccupation = kind;
        config.m_ucAutoOccupy = startMode;
        config.m_bAutoStop = autoStop;
        config.m_bAutoStore = autoStore;
        config.m_ucEndSurvey = endSurvey;
        config.m_ucBeepFlags = beepFlags;
        ASSERT_EQ(CPI::RC_OK, config.activate(false));
    }
};

TEST_F(GblSurveyModelTest, SurveyModifierAndBeepsFollowTheOccupationItem)
{
    struct RowT {
        uint8_t kind, startMode;
        bool autoStop, autoStore;
        uint8_t endSurvey, beepFlags;
        unsigned long modifier;
        bool beepStop, beepStore;
    };
    // The beep flags are two bits: 1 gives the stop beep, 2 the store beep, 3 both. The modifier
    // gathers the other settings: in the second row five of them add one bit each, 0xEA together,
    // while in the third the end setting 2 alone gives 0x4.
    const RowT rows[] = {
        {2, 2, false, false, 0, 0, 0x110, false, false}, // next epoch, timed start
        {1, 1, true, true, 1, 1, 0x80 | 0x8 | 0x20 | 0x40 | 0x2, true, false},
        {0, 0, false, false, 2, 2, 0x4, false, true},
        {0, 0, false, false, 0, 3, 0x0, true, true},
        {3, 3, false, false, 3, 0, 0x0, false, false}, // values outside the lists add no bit
    };
    for (const RowT& row : rows) {
        SCOPED_TRACE(testing::Message() << "kind " << int(row.kind) << " start " << int(row.startMode) << " end "
                                        << int(row.endSurvey));
        // The item must be written before the model is built, because the constructor already
        // loads the modifier and the beeps from it.
        WriteOccupation(row.kind, row.startMode, row.autoStop, row.autoStore, row.endSurvey, row.beepFlags);
        SurveyModelC model;
        EXPECT_EQ(model.GetSurveyModifier(), row.modifier);
        EXPECT_EQ(model.BeepOnStop(), row.beepStop);
        EXPECT_EQ(model.BeepOnStore(), row.beepStore);

        // A reload follows a changed item.
        WriteOccupation(2, 2, false, false, 0, 0);
        // The reload replaces the modifier and does not add to it: after the second row, merging
        // 0xEA with the new 0x110 would leave 0x1FA.
        model.LoadSurveyModifierFromConfig();
        EXPECT_EQ(model.GetSurveyModifier(), 0x110u);
    }
}

TEST_F(GblSurveyModelTest, FreshModelDefaults)
{
    SurveyModelC model;
    EXPECT_EQ(model.GetAtmosPressure(), 1013.0);
    EXPECT_EQ(model.GetTempDry(), 20.0);
    EXPECT_EQ(model.GetTempWet(), 20.0);
    EXPECT_EQ(model.GetRelHumidity(), 0.0);
    EXPECT_FALSE(model.AtmosDataIncluded());
    EXPECT_FALSE(model.IsInitOccupation());
    EXPECT_EQ(model.GetSurveyState(), GBL::SS_Inactive);
    EXPECT_EQ(model.GetStaticEpochs(), 0u);
    EXPECT_EQ(model.GetLatency(), 0u);
    EXPECT_EQ(model.GetStartTime(), SDI::GPSTimeC());
    // The item's defaults: manual everything, both beeps.
    EXPECT_EQ(model.GetSurveyModifier(), 0u);
    // The beeps tell a default item from an unreadable one: the modifier is 0 in both cases, but
    // without a readable item both beeps are off.
    EXPECT_TRUE(model.BeepOnStop());
    EXPECT_TRUE(model.BeepOnStore());
}

TEST_F(GblSurveyModelTest, ValueSettersNotifyTheirOwnSubjectOnly)
{
    SurveyModelC model;
    // One counter for each subject, so that a setter notifying the wrong one shows up. They are
    // declared after the model and therefore detach from its subjects while those still exist.
    SurveyModelCounterC measData(model.GetMeasDataSubject());
    SurveyModelCounterC epochs(model.GetStaticEpochsSubject());
    SurveyModelCounterC latency(model.GetLatencySubject());
    SurveyModelCounterC staticHeight(model.GetStaticAntHeightSubject());
    SurveyModelCounterC movingHeight(model.GetMovingAntHeightSubject());
    SurveyModelCounterC occupation(model.GetOccupationSubject());
    SurveyModelCounterC time(model.GetTimeSubject());
    SurveyModelCounterC position(model.GetPositionSubject());

    model.SetStaticEpochs(5);
    model.SetStaticEpochs(5); // the same value is news again
    model.SetLatency(3);
    SDI::GPSAntHeightC height;
    height.SetHeight(1.5f, true);
    model.SetStaticAntHeight(height);
    model.SetMeasData(SDI::GPSMeasDataC());
    model.SetPosition(SDI::PositionC());

    // Stored without telling anyone.
    model.SetStartTime(SDI::GPSTimeC(2000, 60000));
    model.SetAtmosPressure(990.0);
    model.IncludeAtmosData(true);
    model.SetSurveyState(GBL::SS_Occupying);
    model.SetInitOccupation(true);

    EXPECT_EQ(epochs.count, 2);
    EXPECT_EQ(epochs.lastEvent, ABL::PointIdModelC::NC_ON_VALUE_CHANGED);
    EXPECT_EQ(epochs.lastParam, 0u);
    EXPECT_EQ(latency.count, 1);
    EXPECT_EQ(staticHeight.count, 1);
    // The static and the moving antenna height have separate subjects; only the static one was
    // set.
    EXPECT_EQ(movingHeight.count, 0);
    EXPECT_EQ(measData.count, 1);
    EXPECT_EQ(position.count, 1);
    // Setting the start time, the survey state or the initialisation flag leaves these two
    // subjects silent. They fire through the explicit calls below, which whoever changes such
    // values has to make.
    EXPECT_EQ(time.count, 0);
    EXPECT_EQ(occupation.count, 0);

    model.OnTimeChanged();
    model.OnOccupationChanged();
    EXPECT_EQ(time.count, 1);
    EXPECT_EQ(occupation.count, 1);
    EXPECT_EQ(model.GetStartTime(), SDI::GPSTimeC(2000, 60000));
    float value = 0;
    bool vertical = false;
    model.GetStaticAntHeight().GetHeight(value, vertical);
    // 1.5 is exact in a float, so plain equality is enough.
    EXPECT_EQ(value, 1.5f);
    EXPECT_TRUE(vertical);
}

// A model derived as the applications derive theirs, to reach the copy.
class CopiedSurveyModelC : public SurveyModelC {
public:
    // Declaring the copy constructor suppresses the implicit default one, which the test needs as
    // well.
    CopiedSurveyModelC() = default;
    CopiedSurveyModelC(const CopiedSurveyModelC& other) : SurveyModelC(other) {}
};

TEST_F(GblSurveyModelTest, CopyTakesTheValuesButNotTheObservers)
{
    CopiedSurveyModelC model;
    model.SetStaticEpochs(7);
    model.SetTempWet(12.5);
    model.SetSurveyState(GBL::SS_Stopped);
    // Differs from the 0 that the default item yields, so a copy that reloaded the item instead of
    // taking the value would be noticed.
    model.SetSurveyModifier(0x48);
    model.SetPointId(StringC(u"P1"), false);
    // Attached after the original was given its 7 epochs, so the count is still 0 when the copy is
    // made. Had the copy taken the observer along, setting 8 on it would raise the count.
    SurveyModelCounterC epochs(model.GetStaticEpochsSubject());

    CopiedSurveyModelC copy(model);
    EXPECT_EQ(copy.GetStaticEpochs(), 7u);
    EXPECT_EQ(copy.GetTempWet(), 12.5);
    EXPECT_EQ(copy.GetSurveyState(), GBL::SS_Stopped);
    EXPECT_EQ(copy.GetSurveyModifier(), 0x48u);
    EXPECT_EQ(copy.GetPointId(), StringC(u"P1"));
    copy.SetStaticEpochs(8);
    EXPECT_EQ(epochs.count, 0);
    EXPECT_EQ(model.GetStaticEpochs(), 7u);
    EXPECT_EQ(copy.GetStaticEpochsSubject()->GetNumObservers(), 0u);
}

} // namespace

namespace {

// A plain test without the configuration fixture, so that the model finds no item to read.
TEST(GblSurveyModelWithoutReceiverTest, UnreadableItemGivesModifierZeroAndNoBeeps)
{
    // The precondition of the whole test: a configurator left behind by an earlier test would make
    // the item readable and the expectations below meaningless.
    ASSERT_EQ(QCF::CorvoConfigBaseC::getCorvoConfigurator(), nullptr);
    GBL::SurveyModelC model;
    EXPECT_EQ(model.GetSurveyModifier(), 0u);
    EXPECT_FALSE(model.BeepOnStop());
    EXPECT_FALSE(model.BeepOnStore());

    // Both values are moved off what the constructor left, so the reload shows its effect on each:
    // the modifier falls from 0x8 to 0, while the store beep stays on.
    model.SetSurveyModifier(0x8);
    model.SetBeepOnStore(true);
    model.LoadSurveyModifierFromConfig(); // the beep flags stay as they were
    EXPECT_EQ(model.GetSurveyModifier(), 0u);
    EXPECT_TRUE(model.BeepOnStore());
}

} // namespace
