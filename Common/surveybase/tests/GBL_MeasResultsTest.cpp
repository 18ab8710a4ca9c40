// The GNSS measurement results: the seismic record line for a table of
// survey models, each row checked against Python's % formatting of the same
// values, and the measurement data put into a new point of a real job, marking
// its application's linked records.
#include "GBL_MeasResults.h"

#include "appframe/tests/AblSurveyJobFixture.h"
#include "Api/ODM_DbApplication.h"
#include "Api/ODM_DbTechnicalPoint.h"
#include "Bss/Bss_Hal/BSS_HAL_HardwareController.h"
#include "Cmn/CMN_CommonSystemAccessor.h"
#include "Cpi/CPI_ResultCodes.h"
#include "appframe/ABL_TransactionManager.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class GblMeasResultsTest : public ABL::TEST::SurveyJobFixture {
protected:
    void SetUp() override
    {
        SurveyJobFixture::SetUp();
        m_model = new GBL::SurveyModelC;
        ASSERT_TRUE(m_results.SetModel(m_model));
        BSS::HAL::HardwareControllerC* hardware = CMN::CommonSystemAccessorC::getCommonHWController();
        ASSERT_NE(hardware, nullptr);
        m_nvRam = hardware->getNvRamController();
        m_nvRam->initNvRam(hardware->getFlashBackup());
    }

    // Measurement data with DOPs in tenths (0xFFFF not available), a
    // vertical antenna height, the used satellites and the occupation time.
    static SDI::GPSMeasDataC MeasData(uint16_t hdop, uint16_t vdop, uint16_t tdop, float antHeight,
                                      unsigned char satellites, uint16_t week, uint32_t ms)
    {
        SDI::GPSMeasDataC data;
        SDI::GPSDOPsImplC dops;
        dops.hdop = hdop;
        dops.vdop = vdop;
        dops.tdop = tdop;
        data.GetImpl()->setDOPs(dops);
        SDI::GPSAntHeightImplC height;
        height.height = antHeight;
        data.GetImpl()->setAntHeight(height);
        data.GetImpl()->setSatInfo(satellites + 2, satellites);
        data.GetImpl()->occupationTime = SDI::GPSTimeC(week, ms);
        return data;
    }

    static SDI::PositionC OfClass(long coordClass, long subClass)
    {
        SDI::PositionC position;
        position.SetCoordinateClass(SDI::PositionC::CoordinateClassEnumT(coordClass));
        position.SetCoordinateSubClass(SDI::PositionC::CoordinateSubClassEnumT(subClass));
        return position;
    }

    GBL::SurveyModelC* m_model = nullptr; // held by the results
    GBL::MeasResultsC m_results;
    BSS::HAL::CommonNvRamControllerC* m_nvRam = nullptr;
};

// Each row's line is what Python prints for
//   '@GSE1%1d%4.1f%4.1f%4.1f%4.1f%7.3f%2d%3d%2d%7.7s%06u' % (digit, G, P, H, V, ant, sats, epochs, interval, name, serial)
// with G = sqrt(h²+v²+t²)/10, P = sqrt(h²+v²)/10, H = h/10, V = v/10 (a DOP
// below 0 or above 99.9 as 0.0), ant rounded to float32 and
// interval = floor((week*604800 + (ms+500)//1000) / epochs + 0.5).
TEST_F(GblMeasResultsTest, SeismicLineEqualsPythonFormatting)
{
    struct RowT {
        long coordClass, subClass;
        uint16_t hdop, vdop, tdop;
        float antHeight;
        unsigned char satellites;
        unsigned long epochs;
        uint16_t week;
        uint32_t ms;
        int sensorType; // -1: unreadable
        unsigned long serial;
        const char16_t* line;
    };
    const RowT rows[] = {
        // python3 -c "print('@GSE1%1d%4.1f%4.1f%4.1f%4.1f%7.3f%2d%3d%2d%7.7s%06u' % (4,1.995,1.664,0.9,1.4,1.5,8,2,31,'Alder  ',4711))"
        {35, 4, 9, 14, 11, 1.5f, 8, 2, 0, 61500, 0, 4711, u"@GSE14 2.0 1.7 0.9 1.4  1.500 8  231Alder  004711"},
        // VDOP 120.0 and the DOPs built on it as 0.0; no epochs, no interval
        // python3 -c "print('@GSE1%1d%4.1f%4.1f%4.1f%4.1f%7.3f%2d%3d%2d%7.7s%06u' % (1,0.0,0.0,0.9,0.0,2.0,12,0,0,'RowanPr',123456))"
        {40, 0, 9, 1200, 11, 2.0f, 12, 0, 0, 0, 11, 123456, u"@GSE11 0.0 0.0 0.9 0.0  2.00012  0 0RowanPr123456"},
        // no time DOP: a negative GDOP as 0.0; an unknown sensor type
        // python3 -c "print('@GSE1%1d%4.1f%4.1f%4.1f%4.1f%7.3f%2d%3d%2d%7.7s%06u' % (2,0.0,1.664,0.9,1.4,0.0,5,120,30,'Unknown',0))"
        {35, 6, 9, 14, 0xFFFF, 0.0f, 5, 120, 0, 3600000, 20, 0, u"@GSE12 0.0 1.7 0.9 1.4  0.000 512030Unknown000000"},
        // values wider than their columns widen the line; an unreadable
        // sensor type prints 7 blanks
        // python3 -c "print('@GSE1%1d%4.1f%4.1f%4.1f%4.1f%7.3f%2d%3d%2d%7.7s%06u' % (0,3.157,2.915,1.5,2.5,12345.678,123,1234,490,'',9999999))"
        {30, 0, 15, 25, 12, 12345.678f, 123, 1234, 1, 10000, -1, 9999999,
         u"@GSE10 3.2 2.9 1.5 2.512345.6781231234490       9999999"},
    };
    for (const RowT& row : rows) {
        SCOPED_TRACE(testing::Message() << "class " << row.coordClass << " epochs " << row.epochs);
        m_model->SetPosition(OfClass(row.coordClass, row.subClass));
        m_model->SetMeasData(
            MeasData(row.hdop, row.vdop, row.tdop, row.antHeight, row.satellites, row.week, row.ms));
        m_model->SetStaticEpochs(row.epochs);
        if (row.sensorType < 0) {
            m_nvRam->clearSensorType();
        } else {
            ASSERT_EQ(CPI::RC_OK, m_nvRam->setSensorType(static_cast<unsigned short>(row.sensorType)));
        }
        m_nvRam->setSerialNo(row.serial);
        StringC line(u"previous text");
        ASSERT_TRUE(m_results.WriteSeismicRecord(line));
        EXPECT_EQ(std::u16string(line.View()), std::u16string(row.line));
    }
}

// The measurement data reaches the new point and the application's linked
// records are marked, in the store's transaction (the raw-data side of a
// committed point is the firmware's: the measuring tests store through it).
TEST_F(GblMeasResultsTest, MeasDataGoesIntoThePointAndMarksTheApplication)
{
    // The protected step, as the framework's Store calls it.
    struct StepC : GBL::MeasResultsC {
        using GBL::MeasResultsC::StoreMeasData;
    } results;
    ASSERT_TRUE(results.SetModel(m_model));
    ABL::TransactionManagerC transaction;
    transaction.Begin(true, false);
    ODM::DbApplicationC source(u"ApplSurvey", ODM::DbApplicationC::ApplDomainKindT{3}, 10001);
    ODM::DbApplicationC* application = ODM::DbApplicationC::CreateApplication(m_database, &source);
    results.SetApplication(ODM::DbApplicationRefC(application));
    ODM::DbTechnicalPointC* point = ODM::DbTechnicalPointC::CreateTechnicalPoint(m_database);
    m_model->SetMeasData(MeasData(9, 14, 11, 1.5f, 8, 0, 61500));
    m_model->IncludeAtmosData(true); // no firmware runs: no raw-data file takes the weather, the step goes on
    EXPECT_TRUE(results.StoreMeasData(point, false));

    SDI::GPSMeasDataC stored;
    ASSERT_TRUE(point->GetGPSMeasData(&stored));
    EXPECT_EQ(stored.GetOccupationTime(), SDI::GPSTimeC(0, 61500));
    unsigned char tracked = 0;
    unsigned char used = 0;
    ASSERT_TRUE(stored.GetSatInfo(tracked, used));
    EXPECT_EQ(used, 8);
    EXPECT_EQ(application->GetLinkedObjectStatus() & 0x20, 0x20u);
    // the manager aborts what it began: the job keeps nothing of the step
}

TEST_F(GblMeasResultsTest, ResultsOfAnotherModelKindSeeNoSurveyModel)
{
    GBL::MeasResultsC other;
    EXPECT_EQ(other.GetModel(), nullptr);
    EXPECT_FALSE(other.Load(0.0));
    GBL::MeasResultsC copy(m_results);
    EXPECT_EQ(copy.GetModel(), m_model);
}

} // namespace
