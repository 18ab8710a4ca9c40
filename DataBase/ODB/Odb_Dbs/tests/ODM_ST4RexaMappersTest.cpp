// Total-station records stored through their mappers in a real job: the
// bytes of one session's set-up, calibration, correction and measurement
// records against bytes written out by hand, their printDBG tables, the
// fields cut to their widths, and a session of a few hundred measurements
// selected with every filter and sort key against a model of the session.
#include "ODM_ST4MapperFixture.h"
#include "ODM_ST4PrintDbg.h"
#include "ODM_ST4RawRecords.h"

#include "Api/ODM_DbError.h"
#include "ODB/Odb_Dbs/St4/ST4_Interface.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"
#include "ODB/Odb_Dbs/ODM_ST4RexaMeasurementMapper.h"
#include "ODB/Odb_Ool/ODM_Application.h"
#include "ODB/Odb_Ool/ODM_ApplicationFilter.h"
#include "ODB/Odb_Ool/ODM_FilterList.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_InstrumentInfo.h"
#include "ODB/Odb_Ool/ODM_OutStream.h"
#include "ODB/Odb_Ool/ODM_RexaCalibration.h"
#include "ODB/Odb_Ool/ODM_RexaCorrection.h"
#include "ODB/Odb_Ool/ODM_RexaInstrumentSetup.h"
#include "ODB/Odb_Ool/ODM_RexaMeasurement.h"
#include "ODB/Odb_Ool/ODM_RexaMeasurementFilter.h"
#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"
#include "ODB/Odb_Ool/ODM_Variant.h"
#include "ODB/Odb_Ool/ODM_d_Extent.h"
#include "ODB/Odb_Ool/tests/ODM_LockTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

// Named: the tests are compiled in batches that share anonymous namespaces.
namespace ST4RexaMappersTests {

using ODM::ApplicationC;
using ODM::d_RefC;
using ODM::RexaCalibrationC;
using ODM::RexaCalibrationDataC;
using ODM::RexaCorrectionC;
using ODM::RexaCorrectionDataC;
using ODM::RexaInstrumentSetupC;
using ODM::RexaMeasDataC;
using ODM::RexaMeasurementC;
using ODM::RexaSetupDataC;
using ODM::TechnicalPointC;
using MeasFilterListC = ODM::FilterListC<RexaMeasurementC, ODM::FT_RexaMeasurementList>;

// Bytes from hex pairs; anything else between them is a separator.
std::vector<std::uint8_t> hexBytes(const std::string& text)
{
    // A digit consumes the character after it as well, so "03 A5 0000" gives 03 A5 00 00. Digits
    // have to come in complete pairs: a lone digit before a space would still produce a byte,
    // since stoul stops at the space.
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (std::isxdigit(static_cast<unsigned char>(text[i])) != 0) {
            bytes.push_back(std::uint8_t(std::stoul(text.substr(i, 2), nullptr, 16)));
            ++i;
        }
    }
    return bytes;
}

// Copies the whole object representation, so a comparison also covers reserved fields, padding and
// the raw value of pointer members. A record holding a pointer needs that member cleared first,
// because its value differs from run to run.
template <class RecordT>
std::vector<std::uint8_t> bytesOf(const RecordT& record)
{
    std::vector<std::uint8_t> bytes(sizeof record);
    std::memcpy(bytes.data(), &record, sizeof record);
    return bytes;
}

// Measurement data with fixed values; only reflector, time and status vary. The numbers are
// exactly representable in binary, so they can be compared bit for bit. The four source kinds 4,
// 2, 3 and 5 differ from one another, as do the EDM kind 7, reflector kind 6, EDM mode 8 and
// lock-on mode 9, so two exchanged fields show up in the stored bytes.
RexaMeasDataC measData(const char16_t* reflector, double time, std::uint32_t status)
{
    using D = RexaMeasDataC;
    return D(reflector, time, 1.0, 2.0, 3.0, 4.0, -1.0, 1.5f, 0.5, 0.25, 8.0, 0.75, 2.5, -1.0f, 1.0f, 2.0f, 0.25f,
             0.5f, D::DataSourceKindT(4), D::DataSourceKindT(2), D::DataSourceKindT(3), D::DataSourceKindT(5),
             D::EDMKindT(7), D::ReflectorKindT(6), D::EDMModeT(8), D::LockonModeEnumT(9), D::StatusT(status),
             D::FaceKindT(1));
}

// Returns a newly allocated block that the caller owns until it hands it on. The block carries a
// single long under the name "value", which is the name blockValue looks up.
ODM::GenericResultC* blockWith(std::int32_t value)
{
    auto* block = new ODM::GenericResultC("Meas", RexaMeasurementC::c_blockCapacity);
    block->setVariant("value", ODM::VariantC(ODM::VariantC::VT_Long, value));
    return block;
}

// The value of a block made by blockWith; nullopt for no block.
std::optional<std::int32_t> blockValue(const ODM::GenericResultC* block)
{
    // A missing block is a legitimate outcome, kept apart from a block holding 0, so the result
    // compares directly with the model's optional.
    if (block == nullptr) {
        return std::nullopt;
    }
    ODM::VariantC value;
    // A failed lookup is recorded as a test failure but does not stop the function; the caller's
    // comparison then runs on the default variant.
    EXPECT_TRUE(block->getVariant("value", value));
    return value.getLongVal();
}

// Shared ground for the mapper tests: storeSession writes one linked set of records and keeps
// their numbers, storedRecord reads a record below the mappers, and printed collects a mapper's
// debug table.
class ST4RexaMappersTest : public OdmTest::ST4MapperFixture {
protected:
    // Creates the object inside the test's database under the given class name. The name is passed
    // separately from T, so the two have to agree.
    template <class T>
    T* make(const char* className)
    {
        return new (m_database.get(), className) T();
    }

    // Writes the point directly through the job handle instead of through a mapper and returns its
    // number, which refTo can then turn into a reference.
    std::uint32_t rawPoint(const char* pointId) { return OdmTest::addRawTechnicalPoint(handle(), pointId); }

    // The record of `uniqueId` as the record layer keeps it (the
    // measurement filter switched off).
    template <class RecordT, class SetKeyT>
    RecordT storedRecord(std::uint32_t uniqueId, ST4_KEYTYPE key, SetKeyT setKey)
    {
        // The record starts zeroed and carries only its key, which is all an equality search
        // needs. If the search fails, the expectation records it and the caller still gets this
        // nearly empty record, so its byte comparison fails too.
        RecordT record{};
        setKey(record, uniqueId);
        EXPECT_EQ(ST4_OK, ST4_SetRexaMeasFilterActive(handle(), 0));
        // A fresh, zeroed iterator state for each search keeps the lookup independent of where an
        // earlier one stopped.
        ST4_ITERATORSTATE state{};
        EXPECT_EQ(ST4_OK, ST4_Find(handle(), record, state, key, ST4_COMP_EQUAL, 0));
        return record;
    }

    std::string printed(ODM::DomainClassIDEnumT classId)
    {
        return OdmTest::printDbgOutput(*storage().createClassMapper(classId));
    }

    // One session: an instrument, three technical points for the set-up and
    // a fourth as the measurement's result, an application, a set-up, a
    // calibration, a correction and a measurement with a result block. Each
    // value past its field's width shows its cut.
    void storeSession()
    {
        // The raw points exist before the commit starts, because the set-up and the measurement
        // refer to them by number.
        m_points = {rawPoint("STN"), rawPoint("SRC"), rawPoint("BS"), rawPoint("P1")};
        // The numbers come back in the order of the returned vector, not in the order of creation
        // or writing. The assignments from ids[0] to ids[3] below depend on that order.
        const std::vector<std::uint32_t> ids = commit([&] {
            auto* info = make<ODM::InstrumentInfoC>("InstrumentInfoC");
            auto* application = new (m_database.get(), "ApplicationC")
                ApplicationC(u"Survey", ApplicationC::ApplDomainKindT(2), 15000);
            auto* setup = make<RexaInstrumentSetupC>("RexaInstrumentSetupC");
            setup->setInstrumentInfo(d_RefC<ODM::InstrumentInfoC>(info));
            setup->setStationTechPoint(refTo<TechnicalPointC>(m_points[0]));
            setup->setSourceStationTechPoint(refTo<TechnicalPointC>(m_points[1]));
            setup->setBackSideTechPoint(refTo<TechnicalPointC>(m_points[2]));
            // 0x1A5 needs nine bits while the record keeps one byte, so 0xA5 remains. The source
            // 0xFE does fit a byte but has its top bit set, which tells an unsigned widening (254)
            // from a signed one (-2).
            setup->setRexaSetupData(RexaSetupDataC(2.0, RexaSetupDataC::InstrumentSetupStatusT(0x1A5), 3, 0.5, -2.0,
                                                   0.25, 4.0, 1.5f, 0.25f, 0.5f, RexaSetupDataC::DataSourceKindT(0xFE),
                                                   RexaSetupDataC::DataSourceKindT(1),
                                                   RexaSetupDataC::DataSourceKindT(2)));
            // The modification time belongs to the set-up object and not to its data, so it
            // differs from the creation time 2.0 to show which of the two lands in which field.
            setup->setModificationTime(8.0);
            auto* calibration = make<RexaCalibrationC>("RexaCalibrationC");
            calibration->setInstrumentInfo(d_RefC<ODM::InstrumentInfoC>(info));
            calibration->setRexaCalibrationData(RexaCalibrationDataC(1.0, 2.0, 3.0, 4.0, 0.5, 0.25, -1.0, 16.0));
            auto* correction = make<RexaCorrectionC>("RexaCorrectionC");
            // The flag 0x1ABCD is wider than the record's 16 bits and is stored as 0xABCD. The
            // four ppm values differ, so the table test can tell which of them is printed.
            correction->setRexaCorrectionData(RexaCorrectionDataC(1.5, 2.0, 3.0, 0.5, 0.25, -1.0, 16.0, 8.0, 1.0f,
                                                                  0.5f, 0.25f, -1.0f,
                                                                  RexaCorrectionDataC::RexaCorrectionFlagT(0x1ABCD)));
            correction->setModificationTime(4.0);
            auto* measurement = make<RexaMeasurementC>("RexaMeasurementC");
            measurement->setApplication(d_RefC<ApplicationC>(application));
            measurement->setRexaInstrumentSetup(d_RefC<RexaInstrumentSetupC>(setup));
            measurement->setRexaCalibration(d_RefC<RexaCalibrationC>(calibration));
            measurement->setRexaCorrection(d_RefC<RexaCorrectionC>(correction));
            measurement->setResultTechPoint(refTo<TechnicalPointC>(m_points[3]));
            // The status 0x7FE6 sets each of the bits that the status filter accepts. In the
            // session tests this measurement therefore passes any positive mask made of them.
            measurement->setRexaMeasData(measData(u"Prism", 16.0, 0x7FE6));
            // 0x1FE keeps only its low byte, 0xFE, in the record.
            measurement->setMeasurementPurpose(RexaMeasurementC::MeasurementPurposeKindT(0x1FE));
            // The block is handed to the measurement here, and this function does not delete it.
            measurement->setMeasurementResult(blockWith(-42));
            return std::vector<ODM::d_ObjectC*>{setup, calibration, correction, measurement};
        });
        m_setup = ids[0];
        m_calibration = ids[1];
        m_correction = ids[2];
        m_measurement = ids[3];
    }

    // Technical point numbers in a fixed order: station, source station, back side, measurement
    // result. The tests index into it by these positions.
    std::vector<std::uint32_t> m_points;
    // The four numbers stay 0 until storeSession has committed, so a test has to call it before
    // loading by them.
    std::uint32_t m_setup = 0;
    std::uint32_t m_calibration = 0;
    std::uint32_t m_correction = 0;
    std::uint32_t m_measurement = 0;
};

TEST_F(ST4RexaMappersTest, ASessionsRecordsHoldTheirFieldsAtTheirOffsets)
{
    storeSession();
    // A new job's numbers: instrument infos, calibrations and set-ups are
    // counted together, in the order of the writes.
    ASSERT_EQ((std::vector<std::uint32_t>{1, 2, 3, 4}), m_points);
    // The set-up is created before the calibration yet has the higher number, 3 against 2, because
    // numbers follow the writes. These are assertions because the searches below use the numbers
    // as literal keys.
    ASSERT_EQ(3u, m_setup);
    ASSERT_EQ(2u, m_calibration);
    ASSERT_EQ(1u, m_correction);
    ASSERT_EQ(1u, m_measurement);

    // Multi-byte values stand in little-endian order in the expected bytes: the number 2 is
    // 02000000 and the double 1.0 is 000000000000F03F.
    const auto calibration = storedRecord<ST4_REXA_CALIBRATION>(
        2, ST4_KEY_REXACALIB_NUMBER, [](ST4_REXA_CALIBRATION& r, std::uint32_t key) { r.ulCalNum = key; });
    EXPECT_EQ(hexBytes("02000000 01000000"                        // calibration, instrument
                       "000000000000F03F 0000000000000040"        // creation 1, longitudinal 2
                       "0000000000000840 0000000000001040"        // transversal 3, vertical index 4
                       "000000000000E03F 000000000000D03F"        // collimation 0.5, tilting axis 0.25
                       "000000000000F0BF 0000000000003040"),      // lock-on -1, 16
              bytesOf(calibration));

    // The flag 0x1ABCD appears as CD AB: the upper bits are gone and must not spill into the
    // reserved two bytes that follow, which are expected to be zero.
    const auto correction = storedRecord<ST4_REXA_CORRECTION>(
        1, ST4_KEY_REXACORR_NUMBER, [](ST4_REXA_CORRECTION& r, std::uint32_t key) { r.ulSetNum = key; });
    EXPECT_EQ(hexBytes("01000000 CDAB 0000"                       // set, flags' low 16 bits, reserved
                       "000000000000F83F 0000000000001040"        // creation 1.5, modification 4
                       "0000000000000040 0000000000000840"        // radius 2, meridian offset 3
                       "000000000000E03F 000000000000D03F"        // scale 0.5, dry 0.25
                       "000000000000F0BF 0000000000003040"        // wet -1, pressure 16
                       "0000000000002040"                         // refraction 8
                       "0000803F 0000003F 0000803E 000080BF"),    // ppm 1, 0.5, 0.25, -1
              bytesOf(correction));

    // The one-byte sources are each followed by zero bytes up to the next field: seven before a
    // double, three before a float. Since whole records are compared, those filler bytes have to
    // be written as zero as well.
    const auto setup = storedRecord<ST4_INSTRUMENT_SETUP>(
        3, ST4_KEY_INSTRSETUP_NUMBER, [](ST4_INSTRUMENT_SETUP& r, std::uint32_t key) { r.ulSetupNum = key; });
    EXPECT_EQ(hexBytes("03000000 01000000 01000000 02000000 03000000"  // set-up, instrument, station, source, back
                       "03 A5 0000"                                    // method, status' low byte, reserved
                       "0000000000000040 0000000000002040"             // creation 2, modification 8
                       "000000000000E03F FE 00000000000000"            // orientation 0.5, its source
                       "00000000000000C0 01 00000000000000"            // delta azimuth -2, its source
                       "000000000000D03F 0000000000001040"             // angle right 0.25, deviation 4
                       "0000C03F 02 000000"                            // height 1.5, its source
                       "0000803E 0000003F"),                           // centering 0.25, 0.5
              bytesOf(setup));

    // Not const, because the block's length and pointer are cleared before the record is compared
    // as bytes.
    auto measurement = storedRecord<ST4_REXA_MEASUREMENT>(
        1, ST4_KEY_REXAMEAS_NUMBER, [](ST4_REXA_MEASUREMENT& r, std::uint32_t key) { r.ulMeasNum = key; });
    ODM::OutStreamC serialized;
    // The expected block image comes from serializing an equal block instead of from hand-written
    // bytes. The temporary unique_ptr deletes that block at the end of the statement, after the
    // stream has received its content.
    std::unique_ptr<ODM::GenericResultC>(blockWith(-42))->serialize(serialized);
    // The lengths must agree before memcmp runs, otherwise it could read past the end of the
    // shorter buffer.
    ASSERT_EQ(serialized.outputCount(), measurement.usBlobLen);
    ASSERT_NE(nullptr, measurement.pBlob);
    EXPECT_EQ(0, std::memcmp(serialized.data(), measurement.pBlob, measurement.usBlobLen));
    // The search supplied the block's memory, so it goes back through the record layer, and only
    // after its content has been compared.
    ASSERT_EQ(ST4_OK, ST4_FreeBlobMemory(handle(), measurement));
    // A pointer value cannot be written down as an expectation, so length and pointer are set to
    // zero to match the zeros at the end of the expected bytes.
    measurement.usBlobLen = 0;
    measurement.pBlob = nullptr;
    // The expected bytes add up to 256: 185 up to and including the reflector kind, 49 of text, 4
    // single-byte fields, 6 reserved, 2 of block length, 2 reserved and an 8-byte pointer.
    EXPECT_EQ(hexBytes("01000000 01000000 03000000 01000000 02000000 04000000"  // measurement, application,
                                                                                // set-up, correction,
                                                                                // calibration, result point
                       "E67F0000 00000000"                                     // status, reserved
                       "0000000000003040 000000000000F03F 0000000000000040"    // time 16, angles 1, 2
                       "01 00000000000000"                                     // face
                       "0000000000000840 02 00000000000000"                    // slope 3, its source
                       "0000000000001040 03 00000000000000"                    // horizontal 4, its source
                       "000000000000F0BF"                                      // height difference -1
                       "0000C03F 04 000000"                                    // reflector height 1.5, source
                       "000080BF 00000000"                                     // constant -1, reserved
                       "000000000000E03F 000000000000D03F 0000000000002040"    // offsets 0.5, 0.25, 8
                       "05 00000000000000"                                     // offset source
                       "000000000000E83F 0000000000000440"                     // inclinations 0.75, 2.5
                       "0000803F 00000040 0000803E 0000003F"                   // accuracies 1, 2, 0.25, 0.5
                       "06"                                                    // reflector kind
                       "507269736D00000000000000000000000000000000000000"      // "Prism" in 49 bytes
                       "00000000000000000000000000000000000000000000000000"
                       "FE 07 08 09"                                           // purpose' low byte, EDM kind,
                                                                               // EDM mode, lock-on
                       "000000000000 0000 0000"                                // reserved, block length
                       "0000000000000000"),                                    // block
              bytesOf(measurement));
}

TEST_F(ST4RexaMappersTest, ASessionReadsBackWithItsFieldsCutToTheirWidths)
{
    storeSession();
    // The objects are loaded only after reopening the job, so the values checked below come from
    // what was stored and not from the objects built in storeSession.
    reopen();
    begin();
    const RexaInstrumentSetupC* setup = load<RexaInstrumentSetupC>(m_setup);
    ASSERT_NE(nullptr, setup);
    const RexaSetupDataC setupData = setup->getRexaSetupData();
    // 0x1A5 was set; its low byte 0xA5 is what survives the round trip.
    EXPECT_EQ(0xA5u, setupData.getSetupStatus());
    EXPECT_EQ(0xFE, setupData.getHorizOrientationCorrSource()) << "widened without sign";
    EXPECT_EQ(8.0, setup->getModificationTime());
    EXPECT_EQ(m_points[1], setup->getSourceStationTechPoint().get_object_id().get_unique_id());
    EXPECT_EQ(m_points[2], setup->getBackSideTechPoint().get_object_id().get_unique_id());
    // The record holds just the number of the point, as the byte test shows. The class id in the
    // reference therefore has to be supplied when the record is read back.
    EXPECT_EQ(ODM::DCI_TechnicalPoint, setup->getBackSideTechPoint().get_object_id().get_class_id());

    const RexaCorrectionC* correction = load<RexaCorrectionC>(m_correction);
    ASSERT_NE(nullptr, correction);
    // The flag comes back as the low 16 bits of 0x1ABCD.
    EXPECT_EQ(0xABCDu, correction->getRexaCorrectionData().getCorrectionFlag());
    EXPECT_EQ(-1.0f, correction->getRexaCorrectionData().getIndividualPPM());
    EXPECT_EQ(4.0, correction->getModificationTime());

    const RexaCalibrationC* calibration = load<RexaCalibrationC>(m_calibration);
    ASSERT_NE(nullptr, calibration);
    // No calibration value is cut, so the whole data object can be compared with the arguments
    // used in storeSession.
    EXPECT_TRUE(calibration->getRexaCalibrationData().isEqual(
        RexaCalibrationDataC(1.0, 2.0, 3.0, 4.0, 0.5, 0.25, -1.0, 16.0)));
    EXPECT_EQ(ODM::DCI_InstrumentInfo, calibration->getInstrumentInfo().get_object_id().get_class_id());

    const RexaMeasurementC* measurement = load<RexaMeasurementC>(m_measurement);
    ASSERT_NE(nullptr, measurement);
    EXPECT_EQ(0xFE, measurement->getMeasurementPurpose());
    // The measurement's data fits its fields, so building it again with the same arguments gives
    // the exact expectation. Only the purpose, kept outside the data object, is cut.
    EXPECT_TRUE(measurement->getRexaMeasData().isEqual(measData(u"Prism", 16.0, 0x7FE6)));
    EXPECT_EQ(std::optional<std::int32_t>(-42), blockValue(measurement->peekMeasurementResult()));
    EXPECT_EQ(m_setup, measurement->getRexaInstrumentSetup().get_object_id().get_unique_id());
    EXPECT_EQ(ODM::DCI_Application, measurement->getApplication().get_object_id().get_class_id());
    EXPECT_EQ(m_points[3], measurement->getResultTechPoint().get_object_id().get_unique_id());
}

TEST_F(ST4RexaMappersTest, TheFourTablesListTheSessionsRecords)
{
    storeSession();
    // Values are printed with four decimals and without padding to the heading's width, so the row
    // is narrower than its heading. The exact text is compared, including the rule above and below
    // the rows.
    EXPECT_EQ(">>>>>> STORED REXA CALIBRATIONS >>>>>\n\n"
              "CalNum | InfNum | VtIdxErr  | TiltAxErr | CreaTime \n" +
                  std::string(51, '-') +
                  "\n"
                  "    2  |    1   | 4.0000 | 0.2500 | 1.0000 \n" +
                  std::string(51, '-') + "\n",
              printed(ODM::DCI_RexaCalibration));
    // Of the four ppm values 1, 0.5, 0.25 and -1, the table shows the first.
    EXPECT_EQ(">>>>>> STORED REXA CORRECTIONS >>>>>\n\n"
              "SetNum | RefRadius | DryTemp   | AtmosPPM  | CreaTime \n" +
                  std::string(54, '-') +
                  "\n"
                  "    1  | 2.0000 | 0.2500 | 1.0000 | 1.5000 \n" +
                  std::string(54, '-') + "\n",
              printed(ODM::DCI_RexaCorrection));
    // The table shows the stored, already cut values: status 0x1A5 appears as 165 (0xA5), and the
    // orientation source 0xFE as 254 and not as -2.
    EXPECT_EQ(">>>>>> STORED INSTRUMENT SETUPS >>>>>\n\n"
              "SetNum | InfNum | TPnNum | ISSt | CreaTime  | OrientCor | OrCoS \n" +
                  std::string(64, '-') +
                  "\n"
                  "    3  |    1   |    1   |  165 | 2.0000 | 0.5000 |  254 \n" +
                  std::string(64, '-') + "\n",
              printed(ODM::DCI_RexaInstrumentSetup));
    // The references are listed as result point, calibration, correction, set-up (4, 2, 1, 3),
    // which is not their order in the record. The status 0x7FE6 is printed in decimal as 32742,
    // and the cut purpose 0xFE as 254.
    EXPECT_EQ(">>>>>> STORED REXA MEASUREMENTS >>>>>\n\n"
              "MeasrN | ApplN | ReTPN | CaliN | CorrN | InsSN | State | LockonMo | DisMo | EDMMo | MPuMo | Time \n" +
                  std::string(98, '-') +
                  "\n"
                  "    1  |    1  |    4  |    2  |    1  |    3  |  32742 |     9 |     7 |     8 |   254 | 16.0000 \n" +
                  std::string(98, '-') + "\n",
              printed(ODM::DCI_RexaMeasurement));
}

TEST_F(ST4RexaMappersTest, AnEmptyJobsTablesHaveTheirHeadingsOnly)
{
    // Nothing is stored first, so the heading is followed directly by the two rules. Looking for
    // the first record and finding none must end the table quietly.
    EXPECT_EQ(">>>>>> STORED REXA CORRECTIONS >>>>>\n\n"
              "SetNum | RefRadius | DryTemp   | AtmosPPM  | CreaTime \n" +
                  std::string(54, '-') + "\n" + std::string(54, '-') + "\n",
              printed(ODM::DCI_RexaCorrection));
}

TEST_F(ST4RexaMappersTest, AReflectorNameOfSixteenThreeByteCharactersIsStoredWhole)
{
    storeSession();
    // The euro sign takes three bytes in UTF-8, so sixteen of them make 48 bytes. With the
    // terminating zero that exactly fills the 49-byte text field.
    const std::u16string longest(16, u'\u20AC');
    begin();
    auto* measurement = load<RexaMeasurementC>(m_measurement);
    ASSERT_NE(nullptr, measurement);
    // Replaces the complete data of a measurement that is already stored, so the long name goes
    // through an update instead of a first write.
    measurement->setRexaMeasData(measData(longest.c_str(), 16.0, 0x2));
    m_transaction->commit();
    // The finished transaction is released before the job is reopened; begin() then starts a new
    // one for the reading.
    m_transaction.reset();
    reopen();
    begin();
    EXPECT_EQ(longest, std::u16string(load<RexaMeasurementC>(m_measurement)->getRexaMeasData().getReflectorName()));

    // The same conversion without a database: this object has no references and no block, and
    // objectToRecord has to accept that without throwing.
    RexaMeasurementC transient;
    transient.setRexaMeasData(measData(longest.c_str(), 1.0, 0));
    ST4_REXA_MEASUREMENT record{};
    ODM::ST4RexaMeasurementMapperC::BlobsT blobs;
    EXPECT_NO_THROW(ODM::ST4RexaMeasurementMapperC::objectToRecord(transient, record, blobs));
    // A length of 48 also proves that the terminating zero sits in the last byte of the field,
    // since strlen would otherwise run on.
    EXPECT_EQ(48u, std::strlen(record.szText));
}

// A session of measurements with varied status bits, purposes, points,
// applications and result blocks, and what a selection of it must give.
struct ModelMeasurementT {
    // The numbers of the measurement, its application and its point are known only after the
    // commit, so storeMeasurements fills these three in afterwards.
    std::uint32_t uniqueId = 0;
    std::uint32_t application = 0;
    std::uint32_t point = 0;
    std::uint32_t status = 0;
    double time = 0.0;
    // Holds the purpose already cut to a byte, as it is expected to read back, and not the wider
    // value given to the setter.
    std::uint8_t purpose = 0;
    // Empty for a measurement stored without a result block.
    std::optional<std::int32_t> block;
};

// One combination of filters. An empty member means that no such filter is given, while 0 means a
// filter built on a null reference; the model lets both select everything.
struct FilterCaseT {
    std::optional<std::pair<std::uint32_t, std::uint32_t>> status;  // positive, negative
    std::optional<std::uint32_t> point;                              // 0: a null reference
    std::optional<std::uint32_t> application;                        // 0: a null reference
};

bool passes(const ModelMeasurementT& m, const FilterCaseT& f)
{
    // All positive bits have to be set, not just one of them. With the masks 0x2/0x4 a status of
    // 0x62 passes and 0x60 does not.
    if (f.status && (m.status & f.status->first) != f.status->first) {
        return false;
    }
    // A single negative bit is enough to reject: with 0x2/0x4 a status of 0x66 fails here although
    // it has the positive bit. With both masks 0 every status passes.
    if (f.status && (m.status & f.status->second) != 0) {
        return false;
    }
    if (f.point.value_or(0) != 0 && m.point != *f.point) {
        return false;
    }
    return f.application.value_or(0) == 0 || m.application == *f.application;
}

class ST4RexaMeasurementSessionTest : public ST4RexaMappersTest {
protected:
    // 300 has no common factor with 37, the step used for the times below, which is what keeps the
    // times distinct. Another count should preserve that.
    static constexpr int c_count = 300;

    // Three applications, five result points; times distinct and out of
    // creation order; one status bit outside the filterable ones (0x1) set
    // now and then, stored like the others.
    void storeMeasurements()
    {
        // The session comes first because the new measurements share its set-up, calibration and
        // correction, and its own measurement becomes the first entry of the model.
        storeSession();
        for (int p = 0; p < 5; ++p) {
            m_resultPoints.push_back(rawPoint(("R" + std::to_string(p)).c_str()));
        }
        // A fixed seed gives the same session on each run, so a failure can be repeated. The
        // multiplication wraps at 32 bits by intent, and the lowest bits, which repeat quickly in
        // such a generator, are shifted out.
        std::uint32_t seed = 12345;
        const auto next = [&seed] {
            seed = seed * 1103515245u + 12345u;
            return seed >> 8;
        };
        std::vector<ApplicationC*> applications;
        std::vector<RexaMeasurementC*> made;
        const std::vector<std::uint32_t> ids = commit([&] {
            for (int a = 0; a < 3; ++a) {
                // The application types run from 15000 to 15002, so the three differ although they
                // share a name.
                applications.push_back(new (m_database.get(), "ApplicationC")
                                           ApplicationC(u"App", ApplicationC::ApplDomainKindT(1), 15000 + a));
            }
            std::vector<ODM::d_ObjectC*> objects;
            for (int i = 0; i < c_count; ++i) {
                ModelMeasurementT m;
                // The draws are separate statements in a fixed order: application, point, status,
                // purpose. Adding or moving one changes the whole session.
                const int application = int(next() % 3);
                const int point = int(next() % 5);
                m.status = (next() & 0x7FE6u) | ((i % 17 == 0) ? 0x1u : 0u);
                // Steps through 0 to 299 in jumps of 37, giving times from 1000.0 to 1149.5.
                // Measurement 8 gets 1148.0 and measurement 9 gets 1016.5, so sorting by time
                // cannot be mistaken for sorting by number.
                m.time = 1000.0 + double((i * 37) % c_count) * 0.5;
                // Purposes reach 599, beyond one byte: 510 is stored as 254. The setter below gets
                // the full value while the model keeps the cut one.
                const std::uint32_t purpose = next() % 600;
                m.purpose = std::uint8_t(purpose);
                // Every third measurement has no block, between neighbours that have one, so a
                // block carried over from another record would be noticed. The values start at
                // -500 and therefore cover both signs.
                if (i % 3 != 1) {
                    m.block = std::int32_t(i * 11 - 500);
                }
                auto* measurement = make<RexaMeasurementC>("RexaMeasurementC");
                measurement->setApplication(d_RefC<ApplicationC>(applications[std::size_t(application)]));
                measurement->setRexaInstrumentSetup(refTo<RexaInstrumentSetupC>(m_setup));
                measurement->setRexaCalibration(refTo<RexaCalibrationC>(m_calibration));
                measurement->setRexaCorrection(refTo<RexaCorrectionC>(m_correction));
                measurement->setResultTechPoint(refTo<TechnicalPointC>(m_resultPoints[std::size_t(point)]));
                measurement->setRexaMeasData(measData(u"R", m.time, m.status));
                measurement->setMeasurementPurpose(RexaMeasurementC::MeasurementPurposeKindT(purpose));
                if (m.block) {
                    measurement->setMeasurementResult(blockWith(*m.block));
                }
                m_model.push_back(m);
                // Only the positions are kept for now; they are turned into record numbers once
                // the commit has returned them.
                m_applicationIndex.push_back(application);
                m_pointIndex.push_back(point);
                objects.push_back(measurement);
            }
            // The applications follow the measurements in the returned list, so their numbers
            // start at ids[c_count].
            for (ApplicationC* application : applications) {
                objects.push_back(application);
            }
            return objects;
        });
        for (int a = 0; a < 3; ++a) {
            m_applications.push_back(ids[std::size_t(c_count + a)]);
        }
        // The session's first measurement comes first.
        m_model.insert(m_model.begin(), ModelMeasurementT{m_measurement, 1, m_points[3], 0x7FE6, 16.0, 0xFE, -42});
        for (int i = 0; i < c_count; ++i) {
            // Shifted by one because the session's own measurement was inserted at the front,
            // whereas ids and the two index lists cover only the new ones.
            ModelMeasurementT& m = m_model[std::size_t(i + 1)];
            m.uniqueId = ids[std::size_t(i)];
            m.application = m_applications[std::size_t(m_applicationIndex[std::size_t(i)])];
            m.point = m_resultPoints[std::size_t(m_pointIndex[std::size_t(i)])];
        }
    }

    // The model's unique ids that pass, in the order of `key`.
    std::vector<std::uint32_t> expected(const FilterCaseT& filter, std::int32_t key, ODM::SortorderEnumT order) const
    {
        std::vector<ModelMeasurementT> passing;
        std::copy_if(m_model.begin(), m_model.end(), std::back_inserter(passing),
                     [&filter](const ModelMeasurementT& m) { return passes(m, filter); });
        // Key 1 sorts by point, key 2 by application and then time, and other keys by number
        // alone. The unused places are filled with constants so that each branch returns the same
        // tuple type, as the lambda's deduced return type requires.
        const auto rank = [key](const ModelMeasurementT& m) {
            switch (key) {
            case 1: return std::tuple(m.point, 0.0, m.uniqueId);
            case 2: return std::tuple(m.application, m.time, m.uniqueId);
            default: return std::tuple(0u, 0.0, m.uniqueId);
            }
        };
        std::sort(passing.begin(), passing.end(),
                  [&rank](const ModelMeasurementT& a, const ModelMeasurementT& b) { return rank(a) < rank(b); });
        std::vector<std::uint32_t> uniqueIds;
        for (const ModelMeasurementT& m : passing) {
            uniqueIds.push_back(m.uniqueId);
        }
        // The unique id ends every rank, so no two entries tie and descending order is the exact
        // reverse of ascending, including among measurements of the same point.
        if (order == ODM::SO_Descending) {
            std::reverse(uniqueIds.begin(), uniqueIds.end());
        }
        return uniqueIds;
    }

    std::vector<std::uint32_t> m_resultPoints;
    std::vector<std::uint32_t> m_applications;
    std::vector<int> m_applicationIndex;
    std::vector<int> m_pointIndex;
    std::vector<ModelMeasurementT> m_model;
};

TEST_F(ST4RexaMeasurementSessionTest, EveryFilterCombinationAndSortKeySelectsWhatTheModelSelects)
{
    storeMeasurements();
    reopen();
    begin();
    // The masks cover a positive and a negative bit together, two positive bits, a negative bit
    // alone, a filter that excludes nothing, and all the filterable bits at once, which the
    // session's first measurement satisfies. With three points, three applications, four keys and
    // two orders this makes 432 selections.
    const std::vector<std::optional<std::pair<std::uint32_t, std::uint32_t>>> statuses = {
        std::nullopt, std::pair(0x2u, 0x4u), std::pair(0x60u, 0u), std::pair(0u, 0x100u), std::pair(0u, 0u),
        std::pair(0x7FE6u, 0u)};
    const std::vector<std::optional<std::uint32_t>> points = {std::nullopt, 0u, m_resultPoints[2]};
    const std::vector<std::optional<std::uint32_t>> applications = {std::nullopt, 0u, m_applications[1]};
    for (const auto& status : statuses) {
        for (const auto& point : points) {
            for (const auto& application : applications) {
                const FilterCaseT filterCase{status, point, application};
                // Owns the filters, while the list below gets raw pointers to them. Being declared
                // before the list, the vector is also destroyed after it.
                std::vector<std::unique_ptr<ODM::FilterC<RexaMeasurementC>>> filters;
                if (status) {
                    filters.push_back(std::make_unique<ODM::RexaMeasStatusFilterC>(status->first, status->second));
                }
                if (point) {
                    filters.push_back(std::make_unique<ODM::RexaMeasTechPointFilterC>(
                        *point != 0 ? refTo<TechnicalPointC>(*point) : d_RefC<TechnicalPointC>()));
                }
                if (application) {
                    filters.push_back(std::make_unique<ODM::RexaMeasParentFilterC>(
                        *application != 0 ? ODM::d_Ref_AnyC(refTo<ApplicationC>(*application))
                                          : ODM::d_Ref_AnyC()));
                }
                MeasFilterListC list(false);
                for (const auto& filter : filters) {
                    list.appendFilter(filter.get());
                }
                // No filter is passed as null, a single one directly and several through the list,
                // so each way of giving a filter to a selection is exercised. The model requires
                // the list to combine its filters with a logical and.
                const ODM::AnyFilterC* given =
                    filters.empty() ? nullptr : filters.size() == 1 ? filters.front().get() : &list;
                // Key 3 is not one that the model sorts by; it is expected to give the order by
                // number, like key 0.
                for (std::int32_t key = 0; key <= 3; ++key) {
                    for (const ODM::SortorderEnumT order : {ODM::SO_Ascending, ODM::SO_Descending}) {
                        SCOPED_TRACE("status " + (status ? std::to_string(status->first) + "/" +
                                                               std::to_string(status->second)
                                                         : std::string("-")) +
                                     " point " + (point ? std::to_string(*point) : std::string("-")) +
                                     " application " +
                                     (application ? std::to_string(*application) : std::string("-")) +
                                     " key " + std::to_string(key) + " order " + std::to_string(order));
                        EXPECT_EQ(expected(filterCase, key, order), selected<RexaMeasurementC>(given, order, key));
                    }
                }
            }
        }
    }
}

TEST_F(ST4RexaMeasurementSessionTest, EveryMeasurementLoadsWithItsPurposeCutAndItsBlockAfterTheIterationMovedOn)
{
    storeMeasurements();
    reopen();
    begin();
    // References first, loaded after the walk: the iterator has moved past
    // every record, the cache keeps the last few images.
    const std::vector<std::uint32_t> walked = selected<RexaMeasurementC>(nullptr, ODM::SO_Ascending, 2);
    ASSERT_EQ(m_model.size(), walked.size());
    // The map points into m_model, which must not grow or be reordered while the map is in use.
    std::map<std::uint32_t, const ModelMeasurementT*> byId;
    for (const ModelMeasurementT& m : m_model) {
        byId[m.uniqueId] = &m;
    }
    for (const std::uint32_t uniqueId : walked) {
        const ModelMeasurementT& m = *byId.at(uniqueId);
        const RexaMeasurementC* measurement = load<RexaMeasurementC>(uniqueId);
        ASSERT_NE(nullptr, measurement);
        EXPECT_EQ(m.purpose, measurement->getMeasurementPurpose()) << uniqueId;
        // The status is compared in full, so the 0x1 bit that filters do not accept must still
        // have been stored.
        EXPECT_EQ(m.status, measurement->getRexaMeasData().getMeasurementStatus()) << uniqueId;
        // Both sides are optionals: a measurement without a block has to read back without one,
        // not with the block of a record read before it.
        EXPECT_EQ(m.block, blockValue(measurement->peekMeasurementResult())) << uniqueId;
    }
}

TEST_F(ST4RexaMeasurementSessionTest, AStatusMaskBitOutsideTheFilterableOnesIsRefusedWhenTheSelectionRuns)
{
    storeMeasurements();
    begin();
    // The three bits 0x1, 0x8 and 0x8000 lie outside 0x7FE6. They are tried in the positive as
    // well as the negative mask, each with the other mask empty.
    for (const auto& [positive, negative] : {std::pair(0x1u, 0u), std::pair(0u, 0x8u), std::pair(0x8000u, 0u)}) {
        // Built outside the checked call: constructing the filter must succeed, and the error has
        // to come from the selection.
        const ODM::RexaMeasStatusFilterC filter(positive, negative);
        EXPECT_EQ(20006u, OdmTest::dbErrorOf([&] { (void)selected<RexaMeasurementC>(&filter, ODM::SO_Ascending); }))
            << positive << "/" << negative;
    }
}

TEST_F(ST4RexaMeasurementSessionTest, AFilterOfAnotherClassIsRefusedInsteadOfSelectingEverything)
{
    storeMeasurements();
    begin();
    // A filter on applications says nothing about measurements. Ignoring it would return the whole
    // session, so the selection has to fail with error 20005.
    const ODM::ApplTypeFilterC other(15000, false);
    EXPECT_EQ(20005u, OdmTest::dbErrorOf([&] { (void)selected<RexaMeasurementC>(&other, ODM::SO_Ascending); }));
}

TEST_F(ST4RexaMeasurementSessionTest, AFilteredAndAPlainIterationAdvancedInTurnEachSeeTheirOwnRecords)
{
    storeMeasurements();
    reopen();
    begin();
    // The model's counterpart of the filter on the next line; the two masks have to stay the same.
    const FilterCaseT onlyPositive{std::pair(0x20u, 0u), std::nullopt, std::nullopt};
    const ODM::RexaMeasStatusFilterC filter(0x20, 0);
    const ODM::SortCriterionC<RexaMeasurementC> byId(ODM::SO_Ascending, 0);
    ODM::d_ExtentC<RexaMeasurementC> extent(m_database.get(), false);
    std::vector<std::uint32_t> seenFiltered;
    std::vector<std::uint32_t> seenPlain;
    {
        ODM::d_IteratorC<ODM::d_RefC<RexaMeasurementC>> filtered;
        ODM::d_IteratorC<ODM::d_RefC<RexaMeasurementC>> plain;
        // Both iterators are opened on the same extent before either moves, so the second
        // selection starts while the filtered one is under way.
        static_cast<ODM::d_Extent_BaseC&>(extent).select(&filter, &byId, filtered, nullptr);
        static_cast<ODM::d_Extent_BaseC&>(extent).select(nullptr, &byId, plain, nullptr);
        // The plain walk has more records than the filtered one. The loop therefore runs until
        // both are done and checks each iterator before touching its element.
        while (filtered.not_done() || plain.not_done()) {
            if (filtered.not_done()) {
                seenFiltered.push_back(filtered.get_element().get_object_id().get_unique_id());
                filtered.advance();
            }
            if (plain.not_done()) {
                seenPlain.push_back(plain.get_element().get_object_id().get_unique_id());
                plain.advance();
            }
        }
    }
    EXPECT_EQ(expected(onlyPositive, 0, ODM::SO_Ascending), seenFiltered);
    EXPECT_EQ(expected(FilterCaseT{}, 0, ODM::SO_Ascending), seenPlain);

    // The filter a filtered walk leaves on the job hides nothing from a read
    // of a measurement that fails it (nothing of it cached).
    const auto failing = std::find_if(m_model.begin(), m_model.end(),
                                      [](const ModelMeasurementT& m) { return (m.status & 0x20u) == 0; });
    ASSERT_NE(m_model.end(), failing);
    ODM::d_IteratorC<ODM::d_RefC<RexaMeasurementC>> filtered;
    // Opens a new filtered walk and leaves it on its first record, so that its filter is in effect
    // during the read that follows.
    static_cast<ODM::d_Extent_BaseC&>(extent).select(&filter, &byId, filtered, nullptr);
    ASSERT_TRUE(filtered.not_done());
    // Without clearing the cache the load could be answered from memory and would not show whether
    // the filter hides the record.
    storage().getCache()->clear();
    const RexaMeasurementC* loaded = load<RexaMeasurementC>(failing->uniqueId);
    ASSERT_NE(nullptr, loaded);
    EXPECT_EQ(failing->status, loaded->getRexaMeasData().getMeasurementStatus());
    filtered.advance();
    // Index 1 is the second passing measurement: the walk stood on the first before the read, and
    // one advance must reach the next passing one, neither repeating nor skipping a record.
    EXPECT_EQ(expected(onlyPositive, 0, ODM::SO_Ascending)[1],
              filtered.get_element().get_object_id().get_unique_id())
        << "the walk goes on with its filter after the read";
}

}  // namespace ST4RexaMappersTests
