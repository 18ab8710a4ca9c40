// Every stored class at its limits: one object of each, its texts as long
// as their record fields allow (names of three-byte characters), committed
// in one transaction, read back after the job was closed and opened again
// and compared field by field; and committed so, one object a transaction,
// by a writer killed before each of its file-changing calls, as is the job
// header. A new family adds its row to the table.
#include "ODM_ST4ControlPointCheck.h"
#include "ODM_ST4JobFixture.h"
#include "ODM_ST4RawRecords.h"
#include "ODM_ST4SweptJob.h"

#include "ODB/Odb_Dbs/ODM_ST4Storage.h"
#include "ODB/Odb_Ool/ODM_AbstractPoint.h"
#include "ODB/Odb_Ool/ODM_Application.h"
#include "ODB/Odb_Ool/ODM_CodeAttributeDescriptor.h"
#include "ODB/Odb_Ool/ODM_CodeAttributeInstance.h"
#include "ODB/Odb_Ool/ODM_CodeDescriptor.h"
#include "ODB/Odb_Ool/ODM_CodeInstance.h"
#include "ODB/Odb_Ool/ODM_ControlPointPair.h"
#include "ODB/Odb_Ool/ODM_Ellipsoid.h"
#include "ODB/Odb_Ool/ODM_Feature.h"
#include "ODB/Odb_Ool/ODM_FeatureRelation.h"
#include "ODB/Odb_Ool/ODM_FeatureResult.h"
#include "ODB/Odb_Ool/ODM_FreeCode.h"
#include "ODB/Odb_Ool/ODM_GenericResult.h"
#include "ODB/Odb_Ool/ODM_GeoidModel.h"
#include "ODB/Odb_Ool/ODM_GpsReferenceStation.h"
#include "ODB/Odb_Ool/ODM_InstrumentInfo.h"
#include "ODB/Odb_Ool/ODM_Job.h"
#include "ODB/Odb_Ool/ODM_JobAttachment.h"
#include "ODB/Odb_Ool/ODM_PointResult.h"
#include "ODB/Odb_Ool/ODM_RexaCalibration.h"
#include "ODB/Odb_Ool/ODM_RexaCorrection.h"
#include "ODB/Odb_Ool/ODM_RexaInstrumentSetup.h"
#include "ODB/Odb_Ool/ODM_RexaMeasurement.h"
#include "ODB/Odb_Ool/ODM_TechnicalPoint.h"
#include "ODB/Odb_Ool/ODM_TESSELModel.h"
#include "ODB/Odb_Ool/ODM_Transformation.h"
#include "ODB/Odb_Ool/ODM_TransformationSet.h"
#include "ODB/Odb_Ool/ODM_Variant.h"
#include "ODB/Odb_Ool/ODM_Vector.h"
#include "ODB/Odb_Ool/ODM_d_Extent.h"
#include "ODB/Odb_Ool/ODM_d_Ref_Any.h"
#include "ODB/Odb_Ool/ODM_d_Transaction.h"

#include <gtest/gtest.h>

#include "KillSweep.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// Named: the tests are compiled in batches that share anonymous namespaces.
namespace ST4MapperRoundTripTests {

using ODM::d_DatabaseC;
using ODM::d_ObjectC;

// As many three-byte characters as a name of N characters holds.
template <unsigned N>
const std::u16string kLongest(N, u'\u20AC');
// A narrow file name as long as the field holds.
const std::string longestFileName(char fill)
{
    // The fill letter tells apart two names of equal length in one record: the TESSEL row fills
    // one file name with 'f' and the other with 'o', so if the two fields were exchanged, the
    // comparison would fail.
    return std::string(ODM::TESSELModelC::MAX_FILE_NAME_SIZE, fill);
}

// One stored class: `make` creates an object in the job (inside the open
// transaction); `compare` checks the object loaded after the reopening;
// `all` loads every object of the class in the job, in its extent's order.
struct RoundTripRowT {
    // Goes into SCOPED_TRACE in both tests that walk the table, so a check failing inside a shared
    // helper still reports which row it belongs to.
    const char* family;
    // The killed-writer test depends on it: a note carries only a number, the unique id, and the
    // object id is rebuilt from this class and that number.
    ODM::DomainClassIDEnumT classId;
    // Returns only the object under test, although many rows create further objects it refers to;
    // the same transaction commits those too. Callers read the object's id after the checkpoint
    // and leave the pointer alone once the commit is done.
    std::function<d_ObjectC*(d_DatabaseC*)> make;
    // Takes the base class because rows of different classes share one table. The closure built by
    // row() casts back to the row's own class before the typed checks run.
    std::function<void(const d_ObjectC&)> compare;
    // Serves the check after a kill, where objects may exist whose commit never returned and whose
    // ids were never noted. The list itself is discarded there; what matters is that loading does
    // not throw.
    std::function<std::vector<const d_ObjectC*>(d_DatabaseC*)> all;
};

// Wraps the typed functions of one class into the untyped signatures of RoundTripRowT. T cannot be
// deduced when a lambda is passed for a std::function, so a row names it, as in
// row<GeoidModelC>(...). The class id then follows from T and cannot disagree with the type that
// is created and compared.
template <class T>
RoundTripRowT row(const char* family, std::function<T*(d_DatabaseC*)> make, std::function<void(const T&)> compare)
{
    // A function returning T* is accepted where one returning d_ObjectC* is wanted because T
    // derives from d_ObjectC; the pointer is converted as each call returns.
    return {family, ODM::DomainClassOfT<T>::value, std::move(make),
            [compare = std::move(compare)](const d_ObjectC& loaded) {
                // The pointer form of dynamic_cast yields null for an object of another class,
                // where the reference form would throw, so a wrongly typed object becomes an
                // ordinary failed check.
                const auto* typed = dynamic_cast<const T*>(&loaded);
                // A failing ASSERT returns from this closure only. That keeps `compare` from
                // dereferencing null, while the calling test carries on with its next row.
                ASSERT_NE(nullptr, typed);
                compare(*typed);
            },
            [](d_DatabaseC* database) {
                const std::vector<T*> objects = OdmTest::selectAll<T>(*database, nullptr);
                // A vector of T* does not convert to a vector of base pointers, so the range
                // constructor converts element by element and keeps the order.
                return std::vector<const d_ObjectC*>(objects.begin(), objects.end());
            }};
}

// Narrow texts of the instrument record at their 16 characters.
const char* const kInstrumentType = "TYPE-0123456789X";
// The prefix takes 7 characters and the digits 9, which makes 16. The four texts all begin
// differently, so a field written to or read from its neighbour's place does not pass unnoticed.
const char* const kInstrumentFamily = "FAMILY-987654321";
const char* const kSerialNumber = "SN-0000000000001";
// A prefix of 4 characters and 12 digits. Anyone editing these texts must keep the length at 16,
// or the row no longer tests the full field.
const char* const kEdmSerialNumber = "EDM-000000000002";

// A control point of class 35 with every part of its position set.
ODM::TransformationControlPointC fullControlPoint(double ordinate)
{
    // The six elements get six different values, all multiples of a quarter. A float holds those
    // exactly, so rounding cannot blur a comparison, and two exchanged elements would differ.
    ODM::QMatrixC q;
    q.setElem11(0.25f);
    q.setElem12(-0.5f);
    q.setElem13(0.75f);
    q.setElem22(1.25f);
    q.setElem23(-1.5f);
    q.setElem33(1.75f);
    // The three ordinates are derived from one argument, so a pair can have two distinguishable
    // points: 10.0 gives 10, 11, 12 and -20.0 gives -20, -19, -18. The system, datum and height
    // kinds are 2, 1 and 3, again all different, so their order in the record is tested too.
    return ODM::TransformationControlPointC(
        kLongest<ODM::TransformationControlPointC::MAX_POINT_ID_SIZE>.c_str(),
        ODM::TransformationControlPointC::CoordinateClassEnumT(35),
        ODM::CoordinateReferenceSystemC(ODM::CoordinateReferenceSystemC::CoordSystemKindT(2),
                                        ODM::CoordinateReferenceSystemC::GeodeticDatumKindT(1),
                                        ODM::CoordinateReferenceSystemC::HeightKindT(3)),
        ODM::CoordinatePointC(ordinate, ordinate + 1.0, ordinate + 2.0), ODM::CoordinateQualityC(0.125f, q, 0x05));
}

// A position with every part at a value of its own: class 35, group,
// sub-class and both sources at their highest byte, the undulation valid.
ODM::PositionC fullPosition(double ordinate)
{
    using SDIPositionT = SDI::PositionC;
    // Only three elements are set here; the others stay as the constructor leaves them. Both sides
    // of the comparison come from this function, so they agree on those as well.
    ODM::QMatrixC q;
    q.setElem11(0.25f);
    q.setElem23(-1.5f);
    q.setElem33(1.75f);
    // The row calls this with the same ordinate when it creates the point and when it checks it,
    // so the expected position is built afresh rather than kept from before the reopening. An
    // ordinate of -1234567.125 gives -1234566.125 and -1234565.125 for the other two, all exact in
    // a double. The two sources differ by one, 0xFF and 0xFE, to reveal an exchange.
    return ODM::PositionC(ODM::CoordinateReferenceSystemC(ODM::CoordinateReferenceSystemC::CoordSystemKindT(3),
                                                          ODM::CoordinateReferenceSystemC::GeodeticDatumKindT(2),
                                                          ODM::CoordinateReferenceSystemC::HeightKindT(1)),
                          ODM::CoordinatePointC(ordinate, ordinate + 1.0, ordinate + 2.0),
                          ODM::CoordinateQualityC(0.125f, q, 0x07),
                          ODM::UndulationMementoC(-12.75f, ODM::CoordinateReferenceSystemC::GeodeticDatumKindT(2), true),
                          SDIPositionT::CoordinateClassEnumT(35), SDIPositionT::InstrumentGroupKindT(0xFF),
                          SDIPositionT::CoordinateSubClassEnumT(0xFF), SDIPositionT::CoordinateSourceEnumT(0xFF),
                          SDIPositionT::CoordinateSourceEnumT(0xFE));
}

// The object a reference read back refers to, loaded.
template <class T>
const T* referred(const ODM::d_Ref_AnyC& reference)
{
    // Null comes back both when there is no object and when it is of a class other than T. Callers
    // therefore assert on the result before they use it, and that one assertion covers the class
    // as well.
    return dynamic_cast<const T*>(reference.get_object());
}

const ODM::VariantC kLongestValue(kLongest<ODM::VariantC::kMaxStringLength>.c_str(), ODM::VariantC::kUpToTerminator);

// A block of `capacity` holding a value of each of two kinds.
ODM::GenericResultC* twoValueBlock(std::uint32_t capacity)
{
    // Created with plain new, without the database argument that the stored objects take: the
    // block is part of its owner, and the rows pass it straight to the owner's setter. The
    // capacity is a parameter because each owning class has its own c_blockCapacity.
    auto* block = new ODM::GenericResultC("block", capacity);
    // The cast fixes the argument's type at 32 bits, matching the kind named beside it; the
    // expected value in expectTwoValueBlock is built in the same way.
    block->setVariant("long", ODM::VariantC(ODM::VariantC::VT_Long, std::int32_t(-123456)));
    // This number has no exact binary form, yet an exact comparison works: the literal yields the
    // same double in both places, and storing all 64 bits returns it unchanged.
    block->setVariant("double", ODM::VariantC(ODM::VariantC::VT_Double, 2.5e-7));
    return block;
}

// Counterpart of twoValueBlock; names, kinds and values must be changed in both together. Its
// assertions return from this helper only, so a caller that goes on to use the block has to assert
// for itself that it is not null.
void expectTwoValueBlock(const ODM::GenericResultC* block)
{
    ASSERT_NE(nullptr, block);
    // One variable receives both values in turn. Each read is asserted first, because after a
    // failed read the comparison would look at the default or at the previous value.
    ODM::VariantC value;
    ASSERT_TRUE(block->getVariant("long", value));
    EXPECT_EQ(ODM::VariantC(ODM::VariantC::VT_Long, std::int32_t(-123456)), value);
    ASSERT_TRUE(block->getVariant("double", value));
    EXPECT_EQ(ODM::VariantC(ODM::VariantC::VT_Double, 2.5e-7), value);
}

// A role name of 16 characters, the most the record holds.
const char* const kLongestRole = "ROLE-0123456789Z";

// A technical point of a point id of its own, added to the job's record
// layer.
ODM::d_RefC<ODM::TechnicalPointC> rawTechnicalPoint(d_DatabaseC* database)
{
    // Counts on for as long as the process runs, so no two points made here share an id, even
    // inside one transaction. In a process's first pass over the table the set-up row takes TS1
    // and TS2, and the measurement row takes TS3 and TS4 for its set-up and TS5 for its result.
    static int made = 0;
    const std::string pointId = "TS" + std::to_string(++made);
    // Casting to a reference throws std::bad_cast if the storage is of another class, so the
    // record helper is never called with a handle that did not come from an ST4 storage.
    const short handle = dynamic_cast<ODM::ST4StorageC&>(*database->get_storage()).getProjectHandle();
    // The record is added first and yields the unique id; together with the database and the class
    // this makes the full object id the reference is built on.
    return ODM::d_RefC<ODM::TechnicalPointC>(ODM::ObjectIdC(database->get_database_ref(), ODM::DCI_TechnicalPoint,
                                                            OdmTest::addRawTechnicalPoint(handle, pointId.c_str())));
}

// A total-station set-up on a station of its own, with an instrument; every
// value at the most its field holds.
ODM::RexaInstrumentSetupC* fullSetup(d_DatabaseC* database)
{
    using ODM::RexaSetupDataC;
    // Called by the set-up row and again by the measurement row. In the reopening test both calls
    // fall into one transaction, so nothing in here may rely on being the only set-up of the job.
    auto* setup = new (database, "RexaInstrumentSetupC") ODM::RexaInstrumentSetupC();
    // The instrument info keeps its default contents, since this row only checks that the
    // reference is stored; the contents have a row of their own.
    setup->setInstrumentInfo(ODM::d_RefC<ODM::InstrumentInfoC>(new (database, "InstrumentInfoC") ODM::InstrumentInfoC()));
    // The two calls create two separate points, so station and back side do not refer to the same
    // record.
    setup->setStationTechPoint(rawTechnicalPoint(database));
    setup->setBackSideTechPoint(rawTechnicalPoint(database));
    // The three source kinds are 0xFF, 0x80 and 1, so their order is tested along with their
    // range. Read as a signed byte, 0xFF would be -1 and 0x80 would be -128, and neither would
    // match.
    setup->setRexaSetupData(RexaSetupDataC(-7.25e8, RexaSetupDataC::InstrumentSetupStatusT(0xFF), 0xFF, 3.5e-3,
                                           -1.0e-9, 6.25, 0.000125, 1.625f, 0.002f, -0.004f,
                                           RexaSetupDataC::DataSourceKindT(0xFF), RexaSetupDataC::DataSourceKindT(0x80),
                                           RexaSetupDataC::DataSourceKindT(1)));
    // Set apart from the setup data, which has no part in it, and therefore checked by a line of
    // its own in expectFullSetup.
    setup->setModificationTime(61234.5);
    return setup;
}

// Used directly as the set-up row's comparison and, by the measurement row, on the set-up reached
// through a reference.
void expectFullSetup(const ODM::RexaInstrumentSetupC& setup)
{
    using ODM::RexaSetupDataC;
    // These arguments repeat those in fullSetup one for one; a value changed there has to be
    // changed here as well.
    EXPECT_TRUE(setup.getRexaSetupData().isEqual(RexaSetupDataC(
        -7.25e8, RexaSetupDataC::InstrumentSetupStatusT(0xFF), 0xFF, 3.5e-3, -1.0e-9, 6.25, 0.000125, 1.625f, 0.002f,
        -0.004f, RexaSetupDataC::DataSourceKindT(0xFF), RexaSetupDataC::DataSourceKindT(0x80),
        RexaSetupDataC::DataSourceKindT(1))));
    EXPECT_EQ(61234.5, setup.getModificationTime());
    // The ids are handed out by the storage and not known beforehand, so the check is only that
    // they are not 0, the value an unset reference shows.
    EXPECT_NE(0u, setup.getInstrumentInfo().get_object_id().get_unique_id());
    EXPECT_NE(0u, setup.getStationTechPoint().get_object_id().get_unique_id());
    EXPECT_NE(0u, setup.getBackSideTechPoint().get_object_id().get_unique_id());
    // fullSetup never sets this reference. It must read back as unset and not pick up the id of
    // one of the neighbouring references.
    EXPECT_EQ(0u, setup.getSourceStationTechPoint().get_object_id().get_unique_id());
}

// One function supplies both the stored and the expected data, so the two cannot drift apart when
// a value is edited.
ODM::RexaCorrectionDataC fullCorrection()
{
    // The thirteen arguments are all different, down to the sign in 12.5 and -12.5f, so a value
    // landing in another's field is caught by isEqual. The flag 0xFFFF sets all sixteen bits.
    return ODM::RexaCorrectionDataC(61000.125, 6378137.0, 500000.0, 0.9996, 12.5, -3.25, 1013.25, 0.13, -12.5f,
                                    40.0f, -7.75f, 0.5f, ODM::RexaCorrectionDataC::RexaCorrectionFlagT(0xFFFF));
}

// Like fullCorrection, called once to store and again to compare.
ODM::RexaCalibrationDataC fullCalibration()
{
    // After the first value the signs alternate and the leading digits run from 1 to 7, so a
    // mismatch shows at once which coefficient has moved and whether only its sign was lost.
    return ODM::RexaCalibrationDataC(61000.5, 1e-5, -2e-5, 3e-4, -4e-4, 5e-3, -6e-3, 7e-2);
}

// A measured value of each kind, the kinds at the most a byte holds.
ODM::RexaMeasDataC fullMeasData()
{
    using D = ODM::RexaMeasDataC;
    // Sixteen three-byte characters make a name of 48 bytes. The byte-sized kinds step down from
    // 0xFF to 0xFB and the remaining sources are 1, 2 and 3, so neighbouring bytes differ; the
    // status has all 32 bits set. Positive and negative values of equal size, such as 1e-5 and
    // -1e-5, expose a lost sign.
    return D(kLongest<16>.c_str(), 61000.75, 1.25, 1.5707963267948966, 123.4567, 123.4, -0.5, 1.7f, 0.01, -0.02,
             0.03, 1e-5, -1e-5, -0.0344f, 0.001f, 1.5f, 0.002f, 0.003f, D::DataSourceKindT(0xFF),
             D::DataSourceKindT(1), D::DataSourceKindT(2), D::DataSourceKindT(3), D::EDMKindT(0xFF),
             D::ReflectorKindT(0xFE), D::EDMModeT(0xFD), D::LockonModeEnumT(0xFC), D::StatusT(0xFFFFFFFFu),
             D::FaceKindT(0xFB));
}

// Builds the table anew on every call. The closures capture nothing from here and keep no objects,
// so a row can be run repeatedly and against different databases. Each `make` expects an open
// transaction and leaves the commit to its caller. The tests identify a row by its position, so a
// test must use one table throughout.
std::vector<RoundTripRowT> rows()
{
    using ODM::FeatureResultC;
    using ODM::GeoidModelC;
    using ODM::TESSELModelC;
    using ODM::GpsReferenceStationC;
    using ODM::InstrumentInfoC;
    using ODM::JobAttachmentC;
    return {
        row<GeoidModelC>(
            "geoid model",
            [](d_DatabaseC* database) {
                // The datum kind 200 needs the full range of an unsigned byte: taken as signed it
                // would read back as -56.
                return new (database, "GeoidModelC")
                    GeoidModelC(kLongest<GeoidModelC::MAX_GEOIDMODEL_NAME_SIZE>.c_str(), longestFileName('g').c_str(),
                                GeoidModelC::CoordSystemKindT(3), GeoidModelC::GeodeticDatumKindT(200), 58123.25);
            },
            [](const GeoidModelC& model) {
                // With a std::u16string on one side the texts are compared, not the addresses of
                // two buffers. The checks of other names below rely on the same thing.
                EXPECT_EQ(kLongest<GeoidModelC::MAX_GEOIDMODEL_NAME_SIZE>, model.getName());
                EXPECT_EQ(longestFileName('g'), model.getFileName());
                EXPECT_EQ(3, model.getSystemKind());
                EXPECT_EQ(200, model.getDatumKind());
                EXPECT_EQ(58123.25, model.getLastModified());
            }),
        row<TESSELModelC>(
            "TESSEL model",
            [](d_DatabaseC* database) {
                // Two file names at full length stand in one record, so an overrun of the first
                // would damage the second. The negative time checks that the sign is kept.
                return new (database, "TESSELModelC")
                    TESSELModelC(kLongest<TESSELModelC::MAX_TESSELMODEL_NAME_SIZE>.c_str(),
                                 longestFileName('f').c_str(), longestFileName('o').c_str(),
                                 TESSELModelC::TESSELModelKindT(255), -1.5e9);
            },
            [](const TESSELModelC& model) {
                EXPECT_EQ(kLongest<TESSELModelC::MAX_TESSELMODEL_NAME_SIZE>, model.getName());
                EXPECT_EQ(longestFileName('f'), model.getFileName());
                // Has the same length as the other file name, so only the letter reveals whether
                // the right field was read.
                EXPECT_EQ(longestFileName('o'), model.getOriginalFileName());
                EXPECT_EQ(255, model.getModelKind());
                EXPECT_EQ(-1.5e9, model.getLastModified());
            }),
        row<GpsReferenceStationC>(
            "reference station",
            [](d_DatabaseC* database) {
                auto* station = new (database, "GpsReferenceStationC") GpsReferenceStationC();
                // Uses the top bit of sixteen: as a signed number this would come back as -2.
                station->setReferenceId(0xFFFE);
                station->setReferencePositionType(GpsReferenceStationC::ReferencePositionTypeT(3));
                station->setCoordinateReferenceSystem(
                    ODM::CoordinateReferenceSystemC(ODM::CoordinateReferenceSystemC::CoordSystemKindT(5),
                                                    ODM::CoordinateReferenceSystemC::GeodeticDatumKindT(2),
                                                    ODM::CoordinateReferenceSystemC::HeightKindT(1)));
                station->setCoordinates(ODM::CoordinatePointC(4321098.765, -12345.0625, 512.125));
                station->setAntennaHeight(1.875f);
                station->setHorizontalAntennaOffset(0.125f);
                station->setAntennaName(kLongest<GpsReferenceStationC::MAX_LEN_ANTENNA_NAME>.c_str());
                station->setAntennaType(0xFE);
                station->setAntennaMeasType(2);
                // With 0 as the second argument the status is expected to equal the first one
                // afterwards. The other rows use their modify... calls in the same way, and their
                // checks rest on this.
                station->modifyStatus(0xFF, 0);
                station->setMeasuringPoint(GpsReferenceStationC::ReferencePositionTypeT(7));
                return station;
            },
            [](const GpsReferenceStationC& station) {
                EXPECT_EQ(0xFFFE, station.getReferenceId());
                EXPECT_EQ(3, station.getReferencePositionType());
                const ODM::CoordinateReferenceSystemC crs = station.getCoordinateReferenceSystem();
                EXPECT_EQ(5, crs.getSystemKind());
                EXPECT_EQ(2, crs.getDatumKind());
                EXPECT_EQ(1, crs.getHeightKind());
                const ODM::CoordinatePointC coordinates = station.getCoordinates();
                EXPECT_EQ(4321098.765, coordinates.getOrd1());
                EXPECT_EQ(-12345.0625, coordinates.getOrd2());
                EXPECT_EQ(512.125, coordinates.getOrd3());
                EXPECT_EQ(1.875f, station.getAntennaHeight());
                EXPECT_EQ(0.125f, station.getHorizontalAntennaOffset());
                EXPECT_EQ(kLongest<GpsReferenceStationC::MAX_LEN_ANTENNA_NAME>, station.getAntennaName());
                EXPECT_EQ(0xFE, station.getAntennaType());
                EXPECT_EQ(2, station.getAntennaMeasType());
                EXPECT_EQ(0xFF, station.getStatus());
                EXPECT_EQ(7, station.getMeasuringPoint());
                // `make` never sets a station point. The reference that is read back is still
                // expected to carry its class, while the unique id of 0 on the next line says that
                // it refers to nothing.
                EXPECT_EQ(ODM::DCI_TechnicalPoint, station.getStationPoint().get_object_id().get_class_id());
                EXPECT_EQ(0u, station.getStationPoint().get_object_id().get_unique_id());
            }),
        row<InstrumentInfoC>(
            "instrument info",
            [](d_DatabaseC* database) {
                auto* info = new (database, "InstrumentInfoC") InstrumentInfoC();
                // The numbers are picked by their bits: 0x80000001 has the highest and the lowest
                // bit set, and 0x01020304 has four different bytes, so a reversed byte order would
                // show as 0x04030201. The four versions differ from one another, which tests their
                // order.
                info->setInstrumentInfoData(ODM::InstrumentInfoDataC(
                    kLongest<16>.c_str(), ODM::InstrumentInfoDataC::InstrumentInfoStatusT(0x80000001u),
                    kInstrumentType, kInstrumentFamily, kSerialNumber, kEdmSerialNumber, 0.000485f, 0xFFFFFFFFu,
                    0x01020304u, 7u, 0x80000000u));
                info->setInstrumentGroup(InstrumentInfoC::InstrumentGroupKindT(0xFF));
                return info;
            },
            [](const InstrumentInfoC& info) {
                const ODM::InstrumentInfoDataC data = info.getInstrumentInfoData();
                // The name is the wide text among the instrument's texts; the narrow ones below
                // are compared with EXPECT_STREQ, which looks at the characters and not at the
                // pointers.
                EXPECT_EQ(kLongest<16>, data.getInstrumentName());
                EXPECT_EQ(0x80000001u, data.getInstrumentInfoStatus());
                EXPECT_STREQ(kInstrumentType, data.getInstrumentType());
                EXPECT_STREQ(kInstrumentFamily, data.getInstrumentFamily());
                EXPECT_STREQ(kSerialNumber, data.getInstrumentSerialNum());
                EXPECT_STREQ(kEdmSerialNumber, data.getEDMSerialNum());
                EXPECT_EQ(0.000485f, data.getAngleAccuracy());
                EXPECT_EQ(0xFFFFFFFFu, data.getInstrumentFwVersion());
                EXPECT_EQ(0x01020304u, data.getEDMFwVersion());
                EXPECT_EQ(7u, data.getLockonFwVersion());
                EXPECT_EQ(0x80000000u, data.getQuickfindFwVersion());
                EXPECT_EQ(0xFF, info.getInstrumentGroup());
            }),
        row<ODM::FreeCodeC>(
            "free code",
            [](d_DatabaseC* database) {
                // The free code refers to an application, so one is created first in the same
                // transaction. Only the free code is returned; the application is found again
                // through the reference.
                auto* application = new (database, "ApplicationC")
                    ODM::ApplicationC(u"Survey", ODM::ApplicationC::ApplDomainKindT(2), 15000);
                auto* freeCode = new (database, "FreeCodeC") ODM::FreeCodeC();
                // A negative value without an exact binary form: rounding it to a float on the way
                // would change it, and the exact comparison would fail.
                freeCode->setTimeStamp(-12345.678);
                freeCode->setCreatorApplication(ODM::d_RefC<ODM::ApplicationC>(application));
                return freeCode;
            },
            [](const ODM::FreeCodeC& freeCode) {
                EXPECT_EQ(-12345.678, freeCode.getTimeStamp());
                // Goes beyond the id: the application is loaded through the stored reference and
                // identified by its text, so a reference to the wrong record fails as well.
                const auto* application = referred<ODM::ApplicationC>(freeCode.getCreatorApplication());
                ASSERT_NE(nullptr, application);
                EXPECT_EQ(std::u16string(u"Survey"), application->getApplId());
            }),
        row<ODM::EllipsoidC>(
            "ellipsoid",
            [](d_DatabaseC* database) {
                // The flattening is written as the same division here and in the check, so both
                // sides give the identical double and no tolerance is needed.
                return new (database, "EllipsoidC")
                    ODM::EllipsoidC(kLongest<ODM::EllipsoidC::MAX_ELLIPSOID_NAME_SIZE>.c_str(), 6378137.0,
                                    1.0 / 298.257223563, 987654.25, 0xA5);
            },
            [](const ODM::EllipsoidC& ellipsoid) {
                EXPECT_EQ(kLongest<ODM::EllipsoidC::MAX_ELLIPSOID_NAME_SIZE>, ellipsoid.getName());
                EXPECT_EQ(6378137.0, ellipsoid.getSemiMajorAxis());
                EXPECT_EQ(1.0 / 298.257223563, ellipsoid.getFlattening());
                EXPECT_EQ(987654.25, ellipsoid.getLastModified());
                // 0xA5 is 10100101 in binary, set and cleared bits mixed, so a lost or shifted bit
                // changes the value.
                EXPECT_EQ(0xA5, ellipsoid.getStatus());
            }),
        row<ODM::CodeInstanceC>(
            "code instance",
            [](d_DatabaseC* database) {
                // A code instance has references in two directions, to its descriptor and to its
                // owner. Both targets are created before the references to them are set.
                auto* descriptor = new (database, "CodeDescriptorC") ODM::CodeDescriptorC(u"Tree");
                auto* freeCode = new (database, "FreeCodeC") ODM::FreeCodeC();
                // Identifies this free code: the comparison recognises the owner by the time 8.5.
                freeCode->setTimeStamp(8.5);
                auto* instance = new (database, "CodeInstanceC") ODM::CodeInstanceC();
                instance->setDescriptor(ODM::d_RefC<ODM::CodeDescriptorC>(descriptor));
                instance->setOwner(ODM::d_RefC<ODM::FreeCodeC>(freeCode));
                instance->modifyCodeInstStatus(0x5A, 0);
                instance->setLastEditTime(321.5);
                return instance;
            },
            [](const ODM::CodeInstanceC& instance) {
                const auto* descriptor = referred<ODM::CodeDescriptorC>(instance.getDescriptor());
                ASSERT_NE(nullptr, descriptor);
                EXPECT_EQ(std::u16string(u"Tree"), descriptor->getCodeId());
                // No owner type is set when the object is made. It has to follow from the free
                // code passed to setOwner and still be there after loading.
                EXPECT_EQ(ODM::CodeInstanceC::COT_FreeCode, instance.getOwnerType());
                const auto* owner = referred<ODM::FreeCodeC>(instance.getOwner());
                ASSERT_NE(nullptr, owner);
                EXPECT_EQ(8.5, owner->getTimeStamp());
                EXPECT_EQ(0x5A, instance.getCodeInstStatus());
                EXPECT_EQ(321.5, instance.getLastEditTime());
            }),
        row<ODM::CodeAttributeInstanceC>(
            "code attribute instance",
            [](d_DatabaseC* database) {
                // Builds a small net: the code instance and the attribute descriptor both refer to
                // this one descriptor, and the attribute refers to the two of them. Each object is
                // created before something points to it.
                auto* descriptor = new (database, "CodeDescriptorC") ODM::CodeDescriptorC(u"Wall");
                auto* height = new (database, "CodeAttributeDescriptorC") ODM::CodeAttributeDescriptorC(u"Height");
                height->setCodeDescriptor(ODM::d_RefC<ODM::CodeDescriptorC>(descriptor));
                auto* instance = new (database, "CodeInstanceC") ODM::CodeInstanceC();
                instance->setDescriptor(ODM::d_RefC<ODM::CodeDescriptorC>(descriptor));
                // Marks the instance, so the comparison can tell that the attribute's reference
                // leads to this very object.
                instance->setLastEditTime(4.25);
                auto* attribute = new (database, "CodeAttributeInstanceC") ODM::CodeAttributeInstanceC();
                attribute->setCodeInstance(ODM::d_RefC<ODM::CodeInstanceC>(instance));
                attribute->setCodeAttributeDescriptor(ODM::d_RefC<ODM::CodeAttributeDescriptorC>(height));
                attribute->setAttributeValue(kLongestValue);
                return attribute;
            },
            [](const ODM::CodeAttributeInstanceC& attribute) {
                const auto* instance = referred<ODM::CodeInstanceC>(attribute.getCodeInstance());
                ASSERT_NE(nullptr, instance);
                EXPECT_EQ(4.25, instance->getLastEditTime());
                const auto* height = referred<ODM::CodeAttributeDescriptorC>(attribute.getCodeAttributeDescriptor());
                ASSERT_NE(nullptr, height);
                EXPECT_EQ(std::u16string(u"Height"), height->getAttrDescrName());
                EXPECT_TRUE(attribute.getAttributeValue() == kLongestValue);
            }),
        row<ODM::ControlPointPairC>(
            "control point pair",
            [](d_DatabaseC* database) {
                // This row needs a transformation only as a target to refer to. It is added
                // directly as a record, which is why the project handle of the storage is fetched
                // here.
                const short handle = dynamic_cast<ODM::ST4StorageC&>(*database->get_storage()).getProjectHandle();
                const ODM::d_RefC<ODM::TransformationC> transformation(ODM::ObjectIdC(
                    database->get_database_ref(), ODM::DCI_Transformation, OdmTest::addRawTransformation(handle, "H")));
                // Source and destination are filled by the same function with different ordinates,
                // starting at 10 and at -20, so two exchanged points would not compare equal.
                return new (database, "ControlPointPairC")
                    ODM::ControlPointPairC(transformation, 0xC3, fullControlPoint(10.0), fullControlPoint(-20.0),
                                           ODM::CoordinatePointC(0.5, 0.25, -0.125));
            },
            [](const ODM::ControlPointPairC& pair) {
                EXPECT_EQ(ODM::DCI_Transformation, pair.getTransformation().get_object_id().get_class_id());
                // Only the id is checked, not the transformation's contents; the class is checked
                // separately on the line above.
                EXPECT_NE(0u, pair.getTransformation().get_object_id().get_unique_id());
                EXPECT_EQ(0xC3u, pair.getStatus());
                OdmTest::expectSameControlPoint(fullControlPoint(10.0), pair.getSourcePoint());
                OdmTest::expectSameControlPoint(fullControlPoint(-20.0), pair.getDestinationPoint());
                EXPECT_EQ(0.5, pair.getDestinationResidual().getOrd1());
                EXPECT_EQ(0.25, pair.getDestinationResidual().getOrd2());
                EXPECT_EQ(-0.125, pair.getDestinationResidual().getOrd3());
            }),
        row<ODM::TransformationC>(
            "transformation",
            [](d_DatabaseC* database) {
                // Three transformations are made, each with another kind of parameters. The hybrid
                // one refers to the other two, so these must exist before its parameters can be
                // filled; it is the one returned.
                ODM::Helmert3dTrfParamC helmert;
                helmert.setShiftdZ(-45.5);
                // This value needs a double. Near 1 the floats lie about 1.2e-7 apart, so a stored
                // float would come back as roughly 1.00000346 and fail the exact comparison.
                helmert.setScale(1.0000034);
                auto* location =
                    new (database, "TransformationC") ODM::TransformationC(u"Location part", 1.0, 0, &helmert);
                ODM::Approx1dTrfParamC approximation;
                approximation.setParC(0.75);
                auto* height =
                    new (database, "TransformationC") ODM::TransformationC(u"Height part", 2.0, 0, &approximation);
                ODM::Hybrid3dTrfParamC hybrid;
                hybrid.setLocationTransformation(ODM::d_RefC<ODM::TransformationC>(location));
                hybrid.setHeightTransformation(ODM::d_RefC<ODM::TransformationC>(height));
                hybrid.setHeightKind(ODM::TransformationParamC::HeightKindT(0xB7));
                return new (database, "TransformationC") ODM::TransformationC(
                    kLongest<ODM::TransformationC::MAX_NAME_LENGTH>.c_str(), 99.5, 0x6C, &hybrid);
            },
            [](const ODM::TransformationC& transformation) {
                EXPECT_EQ(kLongest<ODM::TransformationC::MAX_NAME_LENGTH>, transformation.getName());
                EXPECT_EQ(99.5, transformation.getModificationTime());
                EXPECT_EQ(0x6C, transformation.getStatus());
                // The parameters are handed out through their base class. The cast proves that the
                // stored kind was recognised and an object of the matching class was built.
                const auto* hybrid =
                    dynamic_cast<const ODM::Hybrid3dTrfParamC*>(transformation.getTransformationParameters());
                ASSERT_NE(nullptr, hybrid);
                EXPECT_EQ(ODM::TransformationParamC::HeightKindT(0xB7), hybrid->getHeightKind());
                // Follows the reference to the second transformation and checks that its own
                // parameters, of another class, were restored with it.
                const auto* location = referred<ODM::TransformationC>(hybrid->getLocationTransformation());
                ASSERT_NE(nullptr, location);
                EXPECT_EQ(std::u16string(u"Location part"), location->getName());
                const auto* helmert =
                    dynamic_cast<const ODM::Helmert3dTrfParamC*>(location->getTransformationParameters());
                ASSERT_NE(nullptr, helmert);
                EXPECT_EQ(-45.5, helmert->getShiftdZ());
                EXPECT_EQ(1.0000034, helmert->getScale());
                const auto* height = referred<ODM::TransformationC>(hybrid->getHeightTransformation());
                ASSERT_NE(nullptr, height);
                // The third kind of parameters, reached through the other reference. Finding this
                // class here also shows that the location and height references were not
                // exchanged.
                const auto* approximation =
                    dynamic_cast<const ODM::Approx1dTrfParamC*>(height->getTransformationParameters());
                ASSERT_NE(nullptr, approximation);
                EXPECT_EQ(0.75, approximation->getParC());
            }),
        row<ODM::TransformationSetC>(
            "transformation set",
            [](d_DatabaseC* database) {
                // The set refers to an ellipsoid and a local transformation, so both are created
                // beforehand. The transformation is given no parameters, as null is passed for
                // them.
                auto* ellipsoid =
                    new (database, "EllipsoidC") ODM::EllipsoidC(u"Set ellipsoid", 6378388.0, 0.0034, 0.0, 0);
                auto* local = new (database, "TransformationC") ODM::TransformationC(u"Set local", 3.0, 0, nullptr);
                // The four byte values 0xE1, 0x99, 0xD2 and 0xC3 differ from each other and lie
                // above 127, so the check notices both a mix-up and a sign extension.
                auto* set = new (database, "TransformationSetC") ODM::TransformationSetC(
                    ODM::TransformationSetC::KindT(0xE1), kLongest<ODM::TransformationSetC::MAX_NAME_LENGTH>.c_str(),
                    0x99, ODM::TransformationSetC::GeodeticDatumKindT(0xD2), -7.25,
                    ODM::TransformationSetC::ResidualDistributionKindT(0xC3));
                set->setReferenceEllipsoid(ODM::d_RefC<ODM::EllipsoidC>(ellipsoid));
                set->setLocalTransformation(ODM::d_RefC<ODM::TransformationC>(local));
                return set;
            },
            [](const ODM::TransformationSetC& set) {
                EXPECT_EQ(kLongest<ODM::TransformationSetC::MAX_NAME_LENGTH>, set.getName());
                EXPECT_EQ(ODM::TransformationSetC::KindT(0xE1), set.getKind());
                EXPECT_EQ(0x99, set.getStatus());
                EXPECT_EQ(ODM::TransformationSetC::GeodeticDatumKindT(0xD2), set.getTargetDatum());
                EXPECT_EQ(-7.25, set.getModificationTime());
                EXPECT_EQ(ODM::TransformationSetC::ResidualDistributionKindT(0xC3), set.getResidualDistributionKind());
                const auto* ellipsoid = referred<ODM::EllipsoidC>(set.getReferenceEllipsoid());
                ASSERT_NE(nullptr, ellipsoid);
                EXPECT_EQ(6378388.0, ellipsoid->getSemiMajorAxis());
                const auto* local = referred<ODM::TransformationC>(set.getLocalTransformation());
                ASSERT_NE(nullptr, local);
                EXPECT_EQ(std::u16string(u"Set local"), local->getName());
                // Two of the set's references are left unset on purpose. They must read back with
                // id 0 next to the two that are set.
                EXPECT_EQ(0u, set.getDatumTransformation().get_object_id().get_unique_id());
                EXPECT_EQ(0u, set.getProjection().get_object_id().get_unique_id());
            }),
        row<FeatureResultC>(
            "feature result",
            [](d_DatabaseC* database) {
                // What it refers to, made in the same transaction.
                auto* application = new (database, "ApplicationC")
                    ODM::ApplicationC(u"Survey", ODM::ApplicationC::ApplDomainKindT(2), 15000);
                // The feature result hangs on a feature and an application at once; both are new,
                // so their ids have to be settled before the result's record can name them.
                auto* feature = new (database, "FeatureC") ODM::FeatureC();
                feature->setFeatureId(u"F");
                auto* result = new (database, "FeatureResultC") FeatureResultC();
                result->setApplication(ODM::d_RefC<ODM::ApplicationC>(application));
                result->setFeature(ODM::d_RefC<ODM::FeatureC>(feature));
                result->setRoleName(kLongestRole);
                // The highest 32-bit number; as a signed number it would be -1.
                result->setSequenceNumber(0xFFFFFFFFu);
                result->setTimeStamp(61234.123456789);
                result->modifyFeatureResultFlag(0xFFFF, 0);
                // The block is filled before it is handed over, with the capacity that this class
                // defines for its records.
                result->setGenericFeatureResData(twoValueBlock(FeatureResultC::c_blockCapacity));
                return result;
            },
            [](const FeatureResultC& result) {
                // Class and id are checked separately: the class shows that the reference is of
                // the right kind, the id that it is not empty.
                EXPECT_EQ(ODM::DCI_Application, result.getApplication().get_object_id().get_class_id());
                EXPECT_NE(0u, result.getApplication().get_object_id().get_unique_id());
                EXPECT_EQ(ODM::DCI_Feature, result.getFeature().get_object_id().get_class_id());
                EXPECT_NE(0u, result.getFeature().get_object_id().get_unique_id());
                EXPECT_STREQ(kLongestRole, result.getRoleName());
                EXPECT_EQ(0xFFFFFFFFu, result.getSequenceNumber());
                EXPECT_EQ(61234.123456789, result.getTimeStamp());
                EXPECT_EQ(0xFFFF, result.getFeatureResultFlag());
                expectTwoValueBlock(result.peekGenericFeatureResData());
            }),
        row<ODM::PointResultC>(
            "point result",
            [](d_DatabaseC* database) {
                // An application id of its own, unlike the "Survey" used by several other rows.
                auto* application = new (database, "ApplicationC")
                    ODM::ApplicationC(u"Stake", ODM::ApplicationC::ApplDomainKindT(2), 15000);
                auto* result = new (database, "PointResultC") ODM::PointResultC();
                result->setApplication(ODM::d_RefC<ODM::ApplicationC>(application));
                result->setRoleName(kLongestRole);
                result->setSequenceNumber(0xFFFFFFFFu);
                // The same digits as in the feature result's row with the sign turned, so both
                // signs are tested at this precision.
                result->setTimeStamp(-61234.123456789);
                result->modifyPointResultFlag(0xFFFF, 0);
                result->setGenericPointResData(twoValueBlock(ODM::PointResultC::c_blockCapacity));
                return result;
            },
            [](const ODM::PointResultC& result) {
                EXPECT_EQ(ODM::DCI_Application, result.getApplication().get_object_id().get_class_id());
                EXPECT_NE(0u, result.getApplication().get_object_id().get_unique_id());
                // No technical point is assigned in `make`, so the reference has to come back null
                // and not point at some other record.
                EXPECT_TRUE(result.getTechnicalPoint().is_null());
                EXPECT_STREQ(kLongestRole, result.getRoleName());
                EXPECT_EQ(0xFFFFFFFFu, result.getSequenceNumber());
                EXPECT_EQ(-61234.123456789, result.getTimeStamp());
                EXPECT_EQ(0xFFFF, result.getPointResultFlag());
                expectTwoValueBlock(result.peekGenericPointResData());
            }),
        row<ODM::TechnicalPointC>(
            "technical point",
            [](d_DatabaseC* database) {
                // The two point objects are created separately, but the comparison expects them to
                // have one unique id after loading.
                auto* abstractPoint = new (database, "AbstractPointC")
                    ODM::AbstractPointC(kLongest<ODM::AbstractPointC::MAX_POINT_ID_SIZE>.c_str());
                auto* application = new (database, "ApplicationC")
                    ODM::ApplicationC(u"Survey", ODM::ApplicationC::ApplDomainKindT(2), 15000);
                auto* point = new (database, "TechnicalPointC") ODM::TechnicalPointC();
                // The link between the two is set before the checkpoint, so both are connected by
                // the time their ids are read.
                point->setAbstractPoint(ODM::d_Ref_AnyC(abstractPoint));
                point->setPosition(fullPosition(-1234567.125));
                point->setTimeStamp(-61234.123456789);
                point->setCreatorApplication(ODM::d_RefC<ODM::ApplicationC>(application));
                // Every bit but the lowest is set, and the check expects exactly this value: it
                // would notice a lost high bit as well as a lowest bit that had been set in
                // addition.
                point->modifyStatus(0xFFFFFFFEu, 0);
                point->modifyAveragingStatus(0xFF, 0);
                point->setGenericResult(twoValueBlock(ODM::TechnicalPointC::c_blockCapacity));
                return point;
            },
            [](const ODM::TechnicalPointC& point) {
                const auto* abstractPoint = referred<ODM::AbstractPointC>(point.getAbstractPoint());
                ASSERT_NE(nullptr, abstractPoint);
                EXPECT_EQ(kLongest<ODM::AbstractPointC::MAX_POINT_ID_SIZE>, abstractPoint->getPointId());
                EXPECT_EQ(point.get_unique_id(), abstractPoint->get_unique_id()) << "one combined record";
                // Calls fullPosition with the argument used in `make`; the two ordinates must stay
                // the same.
                EXPECT_TRUE(point.getPosition().isEqual(fullPosition(-1234567.125)));
                EXPECT_EQ(-61234.123456789, point.getTimeStamp());
                EXPECT_EQ(ODM::DCI_Application, point.getCreatorApplication().get_object_id().get_class_id());
                EXPECT_NE(0u, point.getCreatorApplication().get_object_id().get_unique_id());
                EXPECT_EQ(0xFFFFFFFEu, point.getStatus());
                EXPECT_EQ(0xFF, point.getAveragingStatus());
                expectTwoValueBlock(point.peekGenericResult());
            }),
        row<ODM::VectorC>(
            "vector",
            [](d_DatabaseC* database) {
                // No base or end point is given, so this row covers a vector that stands alone.
                auto* vector = new (database, "VectorC")
                    ODM::VectorC(kLongest<ODM::VectorC::MAX_VECTOR_ID_SIZE>.c_str());
                vector->setHorizDistMode(255);
                vector->setHorizDistance(1234.5678);
                // The order within the braces is first, value, second, fraction, as the four
                // checks below show; the four values differ, so a shifted member is found.
                vector->setBearing({200, -3.25, 1, 0.125f});
                vector->setSlopeDefKind(254);
                vector->setPercentage(-12.5f);
                vector->setH(1.5f);
                vector->setV(-2.5f);
                vector->setHeightDiff(-0.001);
                vector->setSlopeAngle(1.25);
                vector->setTimeStamp(58000.75);
                return vector;
            },
            [](const ODM::VectorC& vector) {
                EXPECT_EQ(kLongest<ODM::VectorC::MAX_VECTOR_ID_SIZE>, vector.getVectorId());
                // Having no point is a state of its own that must survive the storing: an empty
                // reference may not turn into one to a record.
                EXPECT_FALSE(vector.hasBasePoint());
                EXPECT_FALSE(vector.hasEndPoint());
                EXPECT_EQ(255, vector.getHorizDistMode());
                EXPECT_EQ(1234.5678, vector.getHorizDistance());
                EXPECT_EQ(200, vector.getBearing().first);
                EXPECT_EQ(-3.25, vector.getBearing().value);
                EXPECT_EQ(1, vector.getBearing().second);
                EXPECT_EQ(0.125f, vector.getBearing().fraction);
                EXPECT_EQ(254, vector.getSlopeDefKind());
                EXPECT_EQ(-12.5f, vector.getPercentage());
                EXPECT_EQ(1.5f, vector.getH());
                EXPECT_EQ(-2.5f, vector.getV());
                EXPECT_EQ(-0.001, vector.getHeightDiff());
                EXPECT_EQ(1.25, vector.getSlopeAngle());
                EXPECT_EQ(58000.75, vector.getTimeStamp());
            }),
        row<ODM::FeatureRelationC>(
            "feature relation",
            [](d_DatabaseC* database) {
                // Parent and child are of the same class, so only their names can show whether the
                // two references were exchanged.
                auto* parent = new (database, "FeatureC") ODM::FeatureC();
                parent->setFeatureId(u"Parent");
                auto* child = new (database, "FeatureC") ODM::FeatureC();
                child->setFeatureId(u"Child");
                auto* relation = new (database, "FeatureRelationC") ODM::FeatureRelationC();
                relation->setParentFeature(ODM::d_RefC<ODM::FeatureC>(parent));
                relation->setChildFeature(ODM::d_RefC<ODM::FeatureC>(child));
                relation->setChildSequenceNumber(0xFFFFFFFFu);
                // All 32 bits are set, so a flag stored in a narrower field would come back
                // smaller.
                relation->modifyRolesOfChildFlag(0xFFFFFFFFu, 0);
                relation->setGenericResult(twoValueBlock(ODM::FeatureRelationC::c_blockCapacity));
                return relation;
            },
            [](const ODM::FeatureRelationC& relation) {
                const auto* parent = referred<ODM::FeatureC>(relation.getParentFeature());
                ASSERT_NE(nullptr, parent);
                EXPECT_EQ(std::u16string(u"Parent"), parent->getFeatureId());
                const auto* child = referred<ODM::FeatureC>(relation.getChildFeature());
                ASSERT_NE(nullptr, child);
                EXPECT_EQ(std::u16string(u"Child"), child->getFeatureId());
                EXPECT_EQ(0xFFFFFFFFu, relation.getChildSequenceNumber());
                EXPECT_EQ(0xFFFFFFFFu, relation.getRolesOfChildFlag());
                const ODM::GenericResultC* block = relation.peekGenericResult();
                // Needed although the helper on the next line asserts the same: its assertion
                // would not leave this closure, and the capacity is read from the block
                // afterwards.
                ASSERT_NE(nullptr, block);
                expectTwoValueBlock(block);
                // Beyond the two values, the block must come back with the capacity it was created
                // with and not one shrunk to what is in use.
                EXPECT_EQ(ODM::FeatureRelationC::c_blockCapacity, block->getCapacity());
            }),
        row<JobAttachmentC>(
            "job attachment",
            [](d_DatabaseC* database) {
                auto* attachment = new (database, "JobAttachmentC") JobAttachmentC();
                attachment->setIdentifier(kLongest<JobAttachmentC::MAX_IDENTIFIER_SIZE>.c_str());
                attachment->setFilePath(longestFileName('p').c_str());
                attachment->setKind(JobAttachmentC::KindT(254));
                // Unlike the rows that pass in a finished block, this one asks the attachment for
                // its block and fills it in place. The value written afterwards must still reach
                // the record.
                attachment->getGenericResult("Attachment")->setVariant("Pages", ODM::VariantC(ODM::VariantC::VT_Long, -7));
                return attachment;
            },
            [](const JobAttachmentC& attachment) {
                EXPECT_EQ(kLongest<JobAttachmentC::MAX_IDENTIFIER_SIZE>, attachment.getIdentifier());
                EXPECT_EQ(longestFileName('p'), attachment.getFilePath());
                EXPECT_EQ(254, attachment.getKind());
                const ODM::GenericResultC* block = attachment.peekGenericResult();
                ASSERT_NE(nullptr, block);
                ODM::VariantC pages;
                ASSERT_TRUE(block->getVariant("Pages", pages));
                EXPECT_EQ(-7, pages.getLongVal());
                // The row never states a capacity itself, so this checks the one that the
                // attachment chose for its block.
                EXPECT_EQ(JobAttachmentC::c_blockCapacity, block->getCapacity());
            }),
        row<ODM::RexaCorrectionC>(
            "correction set",
            [](d_DatabaseC* database) {
                auto* correction = new (database, "RexaCorrectionC") ODM::RexaCorrectionC();
                correction->setRexaCorrectionData(fullCorrection());
                // Far below the range of a float, which would turn it into zero; only a field of
                // full double width returns it.
                correction->setModificationTime(-1.0e-300);
                return correction;
            },
            [](const ODM::RexaCorrectionC& correction) {
                EXPECT_TRUE(correction.getRexaCorrectionData().isEqual(fullCorrection()));
                EXPECT_EQ(-1.0e-300, correction.getModificationTime());
            }),
        row<ODM::RexaCalibrationC>(
            "calibration",
            [](d_DatabaseC* database) {
                auto* calibration = new (database, "RexaCalibrationC") ODM::RexaCalibrationC();
                calibration->setRexaCalibrationData(fullCalibration());
                // The instrument info is created within the argument and not kept, since it is
                // needed only as the target of the reference.
                calibration->setInstrumentInfo(
                    ODM::d_RefC<ODM::InstrumentInfoC>(new (database, "InstrumentInfoC") ODM::InstrumentInfoC()));
                return calibration;
            },
            [](const ODM::RexaCalibrationC& calibration) {
                EXPECT_TRUE(calibration.getRexaCalibrationData().isEqual(fullCalibration()));
                // Loads the target: a null result would mean that the id is missing, leads nowhere
                // or names an object of another class.
                EXPECT_NE(nullptr, referred<ODM::InstrumentInfoC>(calibration.getInstrumentInfo()));
            }),
        row<ODM::RexaInstrumentSetupC>("set-up", &fullSetup, &expectFullSetup),
        row<ODM::RexaMeasurementC>(
            "measurement",
            [](d_DatabaseC* database) {
                // A whole session in one transaction.
                auto* setup = fullSetup(database);
                // The calibration takes its instrument info from the set-up, so two objects of
                // this session share one target.
                auto* calibration = new (database, "RexaCalibrationC") ODM::RexaCalibrationC();
                calibration->setInstrumentInfo(setup->getInstrumentInfo());
                auto* correction = new (database, "RexaCorrectionC") ODM::RexaCorrectionC();
                auto* application = new (database, "ApplicationC")
                    ODM::ApplicationC(u"Survey", ODM::ApplicationC::ApplDomainKindT(3), 15000);
                auto* measurement = new (database, "RexaMeasurementC") ODM::RexaMeasurementC();
                // All parts of the session exist by now, so the references can be set. That they
                // are all still uncommitted is the point of this row: their records have to be
                // written so that each id is known where it is used.
                measurement->setRexaInstrumentSetup(ODM::d_RefC<ODM::RexaInstrumentSetupC>(setup));
                measurement->setRexaCalibration(ODM::d_RefC<ODM::RexaCalibrationC>(calibration));
                measurement->setRexaCorrection(ODM::d_RefC<ODM::RexaCorrectionC>(correction));
                measurement->setApplication(ODM::d_RefC<ODM::ApplicationC>(application));
                // A third raw point, besides the two that the set-up made for itself.
                measurement->setResultTechPoint(rawTechnicalPoint(database));
                measurement->setRexaMeasData(fullMeasData());
                measurement->setMeasurementPurpose(ODM::RexaMeasurementC::MeasurementPurposeKindT(0xFF));
                measurement->setMeasurementResult(twoValueBlock(ODM::RexaMeasurementC::c_blockCapacity));
                return measurement;
            },
            [](const ODM::RexaMeasurementC& measurement) {
                EXPECT_TRUE(measurement.getRexaMeasData().isEqual(fullMeasData()));
                EXPECT_EQ(0xFF, measurement.getMeasurementPurpose());
                const auto* setup = referred<ODM::RexaInstrumentSetupC>(measurement.getRexaInstrumentSetup());
                ASSERT_NE(nullptr, setup);
                // Checks the set-up as thoroughly as its own row does, here reached by reference
                // from the measurement.
                expectFullSetup(*setup);
                EXPECT_NE(nullptr, referred<ODM::RexaCalibrationC>(measurement.getRexaCalibration()));
                EXPECT_NE(nullptr, referred<ODM::RexaCorrectionC>(measurement.getRexaCorrection()));
                const auto* application = referred<ODM::ApplicationC>(measurement.getApplication());
                ASSERT_NE(nullptr, application);
                EXPECT_EQ(std::u16string(u"Survey"), application->getApplId());
                EXPECT_NE(0u, measurement.getResultTechPoint().get_object_id().get_unique_id());
                const ODM::GenericResultC* block = measurement.peekMeasurementResult();
                expectTwoValueBlock(block);
                // The helper above may have failed on a null block and returned only to this
                // closure, so the pointer is asserted again before the capacity is read from it.
                ASSERT_NE(nullptr, block);
                EXPECT_EQ(ODM::RexaMeasurementC::c_blockCapacity, block->getCapacity());
            }),
    };
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class ST4MapperRoundTripTest : public OdmTest::ST4JobFixture {};

// Runs every `make` in one transaction, keeps only the ids, reopens the job and loads each object
// by its id. Since nothing from before the reopening is compared, the expected values come from
// the rows alone.
TEST_F(ST4MapperRoundTripTest, EveryFamilyAtItsTextLimitsReadsBackFieldByFieldAfterReopening)
{
    // Held for the whole test, because the index of a row links it to its entry in `made` and in
    // `stored`.
    const std::vector<RoundTripRowT> table = rows();
    std::vector<ODM::ObjectIdC> stored;
    {
        // The block ends the life of this transaction and of the object pointers before the job is
        // reopened.
        ODM::d_TransactionC transaction;
        transaction.begin();
        std::vector<d_ObjectC*> made;
        for (const RoundTripRowT& r : table) {
            made.push_back(r.make(m_database.get()));
        }
        // The ids are read between checkpoint and commit: the checkpoint comes first so that the
        // new objects have their ids, and after the commit the pointers are no longer used. The
        // killed writer below keeps the same order.
        transaction.checkpoint();
        for (const d_ObjectC* object : made) {
            stored.push_back(object->get_object_id());
        }
        transaction.commit();
    }
    reopen();
    ODM::d_TransactionC transaction;
    transaction.begin();
    for (std::size_t i = 0; i < table.size(); ++i) {
        SCOPED_TRACE(table[i].family);
        // Class and unique id are taken from the stored id, but the database reference is fetched
        // anew, because the old one belongs to the job as it was before the reopening.
        const ODM::ObjectIdC id(m_database->get_database_ref(), stored[i].get_class_id(),
                                stored[i].get_unique_id());
        const d_ObjectC* loaded = ODM::d_Ref_AnyC(id).get_object();
        // This assertion stands in the test itself, so a missing object ends the whole test, while
        // a failure inside `compare` lets the following rows run.
        ASSERT_NE(nullptr, loaded);
        // Loading fills the object's members, and that must not leave it marked as changed.
        EXPECT_EQ(d_ObjectC::Stored, loaded->get_state()) << "loaded clean";
        table[i].compare(*loaded);
    }
}

// The job of `work` made anew, empty.
void makeSweptJob(const std::string& work)
{
    // Removing a directory that does not exist is no error, so this works for the first run as
    // well as after one that was cut short.
    std::filesystem::remove_all(work);
    // The temporary lives until the end of the statement, so it is gone before the caller opens
    // the job with an object of its own.
    OdmTest::ST4SweptJobC(work).connection().createDatabase("Job");
}

// The value of the note of kind `what`, if there is one.
std::optional<std::int64_t> noted(const TestSupport::KillSweep::Run& run, std::int32_t what)
{
    // Returns the first match, which is enough here because a run of the family test notes each
    // kind at most once. An empty result says that the commit did not return, which a plain number
    // could not express.
    for (const TestSupport::KillSweep::Note& note : run.notes) {
        if (note.what == what) {
            return note.value;
        }
    }
    return std::nullopt;
}

// A kill may fall anywhere, so the check separates two cases. A row with a note was committed and
// must be there and equal. A row without one may be there or not, but whatever exists must load.
TEST(ST4MapperKilledWriterTest, EachFamilyKeepsTheObjectsOfCommitsThatReturnedAndEveryRecordLoads)
{
    TestSupport::TempDir dir("st4rowkill");
    const std::string work = (dir / "work").string();
    // Writer and check share this one table, so index i means the same row on both sides.
    const std::vector<RoundTripRowT> table = rows();
    // One transaction a row, in the table's order; the note of row i (kind
    // i + 1) is the unique id of its object, once the commit has returned.
    const auto writer = [&] {
        OdmTest::ST4SweptJobC swept(work);
        swept.open();
        for (std::size_t i = 0; i < table.size(); ++i) {
            ODM::d_TransactionC transaction;
            transaction.begin();
            const d_ObjectC* made = table[i].make(&swept.database());
            transaction.checkpoint();
            // Taken before the commit, since the object is not touched after it, and noted only
            // afterwards.
            const std::uint32_t uniqueId = made->get_unique_id();
            transaction.commit();
            // Must come after the commit: a note written earlier would promise an object that a
            // kill during the commit may rightly have prevented. Kinds start at 1, so row 0 notes
            // kind 1.
            TestSupport::KillSweep::note(std::int32_t(i + 1), uniqueId);
        }
        swept.database().close();
    };
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        return OdmTest::checkSweptJob(work, run, [&](d_DatabaseC& database) {
            for (std::size_t i = 0; i < table.size(); ++i) {
                SCOPED_TRACE(table[i].family);
                // Without a note nothing is demanded of the row's own object; a kill between the
                // commit and the note also ends up here, with the object present.
                if (const std::optional<std::int64_t> uniqueId = noted(run, std::int32_t(i + 1))) {
                    // The note holds a 64-bit number, which is cut back to the 32 bits of a unique
                    // id; the class comes from the row, since it was not noted.
                    const d_ObjectC* loaded =
                        ODM::d_Ref_AnyC(ODM::ObjectIdC(database.get_database_ref(), table[i].classId,
                                                       std::uint32_t(*uniqueId)))
                            .get_object();
                    EXPECT_NE(nullptr, loaded) << "committed, and lost";
                    // The expectation before this does not stop on failure, so the remaining rows
                    // are still checked; that makes the test for null necessary before the
                    // comparison.
                    if (loaded != nullptr) {
                        table[i].compare(*loaded);
                    }
                }
                // What the commit cut short left, of this class or made with
                // it, loads as well.
                EXPECT_NO_THROW((void)table[i].all(&database));
            }
        });
    };
    // The job is made anew before the writer runs, so no run sees what another one left behind.
    // The run returned by the sweep is examined below.
    const TestSupport::KillSweep::Run whole = TestSupport::KillSweep(work)
                                                  .before([&] { makeSweptJob(work); })
                                                  .budget(32)
                                                  .sweep(writer, check);
    // Guards against an empty success: had a commit never returned, the check would have demanded
    // nothing for its row. Here each row must have left a note.
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_TRUE(noted(whole, std::int32_t(i + 1)).has_value()) << table[i].family;
    }
}

// The job header is changed kSweptCommits times.
constexpr int kSweptCommits = 3;
// The one note kind of the header test. It is used for every change, with the number of the change
// as its value, so the latest note tells how far the writer came.
constexpr std::int32_t kCommitted = 1;

// Each change writes the same number into two fields of the header within one transaction. After a
// kill the number must be that of the last noted change or the one after it, and both fields must
// agree on it.
TEST(ST4MapperKilledWriterTest, TheJobHeaderReadsAsItsLastReturnedChangeOrTheOneCutShort)
{
    TestSupport::TempDir dir("st4jobkill");
    const std::string work = (dir / "work").string();
    // Loads the header through the open database; used by the writer to change it and by the check
    // to read it.
    const auto header = [](d_DatabaseC& database) {
        return ODM::d_RefC<ODM::JobC>(database.get_job_object("JOB")).get();
    };
    // Change n gives the header the comment "<n>" and the creation time n;
    // the job starts from change 0.
    const auto change = [&](d_DatabaseC& database, int n) {
        ODM::d_TransactionC transaction;
        transaction.begin();
        ODM::JobC* job = header(database);
        const std::string digits = std::to_string(n);
        // Digits have the same codes in both character types, so widening them one by one yields
        // the right text. The temporary string lives until the call has returned.
        job->setComment(std::u16string(digits.begin(), digits.end()).c_str());
        // The second copy of n. Small whole numbers are exact in a double, so the check can turn
        // it back into an integer without loss.
        job->setCreationTime(double(n));
        transaction.commit();
    };
    // Change 0 is committed and the job closed before the writer starts, so the header has a known
    // comment and time even if the kill comes before the first change.
    const auto prepare = [&] {
        makeSweptJob(work);
        OdmTest::ST4SweptJobC swept(work);
        swept.open();
        change(swept.database(), 0);
        swept.database().close();
    };
    const auto writer = [&] {
        OdmTest::ST4SweptJobC swept(work);
        swept.open();
        for (int n = 1; n <= kSweptCommits; ++n) {
            change(swept.database(), n);
            // Follows the commit for the same reason as in the family test. If the kill falls
            // between the two, the header is already one change ahead of the note.
            TestSupport::KillSweep::note(kCommitted, n);
        }
        swept.database().close();
    };
    const auto check = [&](const TestSupport::KillSweep::Run& run) {
        return OdmTest::checkSweptJob(work, run, [&](d_DatabaseC& database) {
            const ODM::JobC* job = header(database);
            ASSERT_NE(nullptr, job);
            const std::int64_t committed = run.last(kCommitted);
            // The number is read from the header itself; the comment is then compared with this
            // number and not with the note.
            const auto n = std::int64_t(job->getCreationTime());
            // If notes 1 and 2 were written and the third change was cut short, 2 and 3 are both
            // allowed. A 1 would mean that a returned commit was lost.
            EXPECT_TRUE(n == committed || n == committed + 1) << n << " after " << committed;
            const std::string digits = std::to_string(n);
            // Finds a header that was written only in part: a creation time of 3 beside the
            // comment "2" passes the check above but fails here.
            EXPECT_EQ(std::u16string(digits.begin(), digits.end()), std::u16string(job->getComment()))
                << "a header of two changes";
        });
    };
    const TestSupport::KillSweep::Run whole = TestSupport::KillSweep(work)
                                                  .before(prepare)
                                                  .budget(24)
                                                  .sweep(writer, check);
    // The last note of the returned run must be 3, which shows that the writer got through all its
    // changes and that the sweep covered them.
    EXPECT_EQ(kSweptCommits, whole.last(kCommitted));
}

}  // namespace ST4MapperRoundTripTests
