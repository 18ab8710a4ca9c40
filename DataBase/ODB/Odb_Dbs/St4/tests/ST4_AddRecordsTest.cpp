// Adding typed records: stored layout, numbers, header counts, name and link
// rules, reference refusals, and multi-step adds that fail part-way.
#include "ST4_TestSupport.h"

#include "ODB/Odb_Dbs/St4/ST4I_Codecs.h"
#include "ODB/Odb_Dbs/St4/ST4I_Lookup.h"
#include "ODB/Odb_Dbs/St4/ST4I_Schema.h"
#include "ODB/Odb_Dbs/St4/ST4I_Write.h"
#include "ODB/Odb_Dbs/St4/ST4_Read.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using St4Test::St4JobFixture;

// Adds the means to look below the record functions: header counters, and a full text image of the
// project. Tests of refused or failing adds take that image before and after and compare the two,
// which also catches changes to records the add had no business with.
class AddRecordsTest : public St4JobFixture {
protected:
    // Reads a header made of plain counters, hence the 1 as last argument; the code list file in
    // slot 6 has a header structure of its own, read with 0 below. EXPECT is used since ASSERT
    // only works in functions that return void.
    std::uint32_t count(int slotNumber, int counter)
    {
        ST4I_TABLEHEADER header;
        EXPECT_EQ(ST4_OK, ST4I_ReadTableHeader(slot(slotNumber), &header, 1));
        return header.aulCounts[counter];
    }
    ST4I_CODELISTHEADER codeListHeader()
    {
        ST4I_CODELISTHEADER header;
        EXPECT_EQ(ST4_OK, ST4I_ReadTableHeader(slot(6), &header, 0));
        return header;
    }
    // Every record of the project's open record files (number, tag, the
    // values of its type's stored fields) and every table header, as text.
    std::string dump()
    {
        // The text holds raw bytes, zeros included. It is made to be compared for equality, not to
        // be read.
        std::ostringstream out;
        ST4I_SESSION& s = *ST4I_Lib().current;
        ST4I_BindSession(s);
        for (int n = 0; n < 24; ++n) {
            KRF_Context* ctx = slot(n);
            if (ctx == nullptr || s.project.aucSlotState[n] != ST4I_SLOT_OPEN) {
                continue;
            }
            // Zeroed first, because the result of the call below is not looked at: a header that
            // is not filled in then prints the same on every call.
            std::uint8_t header[ST4I_CUSTOM_HEADER_SIZE] = {};
            (void)KRF_GetCustomHeader(ctx, header, sizeof header);
            out << "slot " << n << " header " << std::string(reinterpret_cast<char*>(header), sizeof header) << "\n";
            // Index 19 walks the records by number; step 3 goes to the first and 1 to the next, as
            // in ST4_SEQUENCE. Each result other than 0 ends the walk of this slot.
            for (int rc = KRF_ReadSequential(ctx, 19, 3); rc == 0; rc = KRF_ReadSequential(ctx, 19, 1)) {
                // Kept so that the walk can be set back to this record before it steps on.
                const std::int32_t number = ctx->currentRecord;
                EXPECT_EQ(0, KRF_GetCurrentStatus(ctx));
                out << " record " << number << " tag " << int(ctx->statusByte);
                // Several record types share a file, so the field list follows from slot and tag
                // together.
                const int type = typeOf(n, ctx->statusByte);
                KRF_FieldDesc* fields = ST4I_FieldList(type);
                // Indexed by field position, so a type with a variable part at position 48 or
                // later would need more entries. The buffers must live until the fields are
                // printed.
                std::vector<std::vector<std::uint8_t>> parts(48);
                for (int i = 0; fields[i].type != 'E'; ++i) {
                    // Variable parts are emptied first, so that the first read has nowhere to put
                    // their bytes and reports their lengths instead. A 'B' field of length 1 is a
                    // single fixed byte and keeps its place.
                    if (fields[i].type == 'B' && fields[i].length != 1) {
                        fields[i].value = nullptr;
                        fields[i].length = 0;
                    }
                }
                EXPECT_EQ(0, KRF_ReadCurrent(ctx, fields));
                for (int i = 0; fields[i].type != 'E'; ++i) {
                    // Now the length is known: a buffer of that size is attached, and the second
                    // read fills it. A part of length 0 keeps its null pointer and prints as "-".
                    if (fields[i].type == 'B' && fields[i].value == nullptr && fields[i].length > 0) {
                        parts[std::size_t(i)].resize(std::size_t(fields[i].length));
                        fields[i].value = parts[std::size_t(i)].data();
                    }
                }
                EXPECT_EQ(0, KRF_ReadCurrent(ctx, fields));
                for (int i = 0; fields[i].type != 'E'; ++i) {
                    out << " f" << i << "=" << valueText(fields[i]);
                }
                for (auto& part : parts) {
                    out << " part " << std::string(part.begin(), part.end());
                }
                // The buffers in parts die with this pass of the loop. Their addresses are taken
                // out of the field list before that, or a later read through the same list would
                // write into freed memory.
                for (int i = 0; fields[i].type != 'E'; ++i) {
                    if (fields[i].type == 'B' && fields[i].length != 1) {
                        fields[i].value = nullptr;
                        fields[i].length = 0;
                    }
                }
                // The next step goes on from the current record, so it is restored after the reads
                // above.
                ctx->currentRecord = number;
                out << "\n";
            }
        }
        return out.str();
    }
    // Takes a field's raw bytes by its type: text up to its zero, 'B' by its length, then 1, 2 or
    // 8 bytes for 'N', 'U' and 'D', and 4 for the rest. A wrong width here would miss changes or
    // read past the value.
    static std::string valueText(const KRF_FieldDesc& f)
    {
        if (f.value == nullptr) {
            return "-";
        }
        const auto* p = static_cast<const char*>(f.value);
        switch (f.type) {
        case 'S': return std::string(p);
        case 'B': return std::string(p, std::size_t(f.length));
        case 'N': return std::string(p, 1);
        case 'U': return std::string(p, 2);
        case 'D': return std::string(p, 8);
        default: return std::string(p, 4);
        }
    }
    static int typeOf(int slotNumber, int tag)
    {
        // Maps slot and tag to the record type. Slot 6, for instance, holds groups (tag 3, type
        // 14), code descriptors (tag 4, type 15) and attribute descriptors (tag 5, type 17).
        static const std::map<std::pair<int, int>, int> types = {
            {{0, 20}, 5},  {{1, 0}, 28},   {{2, 29}, 55},  {{3, 26}, 33},  {{6, 3}, 14},  {{6, 4}, 15},
            {{6, 5}, 17},  {{8, 0}, 42},   {{9, 39}, 43},  {{10, 40}, 41}, {{10, 52}, 12}, {{11, 41}, 44},
            {{12, 42}, 45}, {{12, 43}, 46}, {{12, 44}, 47}, {{12, 53}, 54}, {{13, 0}, 48}, {{14, 46}, 49},
            {{14, 47}, 50}, {{15, 48}, 52}, {{15, 49}, 53}, {{16, 50}, 9},  {{16, 51}, 11}, {{18, 16}, 20},
            {{18, 17}, 21}, {{18, 18}, 22}, {{18, 19}, 23}, {{18, 25}, 32}, {{18, 30}, 36}, {{18, 36}, 40},
            {{23, 0}, 80}};
        const auto it = types.find({slotNumber, tag});
        // Pairs not listed are dumped with the field list of type 80, so a new record type needs
        // its own entry above for its fields to be compared.
        return it != types.end() ? it->second : 80;
    }
};

// Name and stamp are the parameters because uniqueness hangs on them; the other values are the
// same for each ellipsoid, so a refusal cannot come from them.
ST4_REFELLIPS ellipsoid(const char* name, double stamp)
{
    ST4_REFELLIPS e{};
    std::strcpy(e.szName, name);
    e.dValue1 = 6378137.0;
    e.dValue2 = 298.257223563;
    e.dTime = stamp;
    e.ucAttr = 7;
    return e;
}

// Appends the value as it lies in memory. The width comes from the argument's type, which is why
// callers write std::int16_t(0) and not 0; the result equals the stored little-endian form only on
// a little-endian machine.
template <typename T>
void append(std::string& bytes, const T& value)
{
    bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// A string, since its find() goes by length and so matches patterns with zero bytes inside.
std::string fileBytes(const std::string& path)
{
    const std::vector<std::uint8_t> bytes = TestSupport::readBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(AddRecordsTest, RecordsAreStoredInTheirFieldLayoutUnderTheirNumbers)
{
    // An ellipsoid: fields dValue1, szName (index 1), dValue2, dTime, ucAttr,
    // each stored as its field number and value, a zero ending the text.
    ST4_REFELLIPS e = ellipsoid("Bessel 1841", 60123.5);
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, e));
    EXPECT_EQ(1u, e.ulEllipsNum);
    EXPECT_EQ(1u, count(18, 0));
    // Pairs of a 16-bit field number and a value, closed by field number -1: 10 + 14 + 10 + 10 + 3
    // + 2 = 49 bytes. The order is that of the stored fields, not of the structure, and the record
    // number is not among them.
    std::string expected;
    append(expected, std::int16_t(0));
    append(expected, e.dValue1);
    append(expected, std::int16_t(1));
    expected += std::string("Bessel 1841") + '\0';
    append(expected, std::int16_t(2));
    append(expected, e.dValue2);
    append(expected, std::int16_t(3));
    append(expected, e.dTime);
    append(expected, std::int16_t(4));
    expected += char(7);
    append(expected, std::int16_t(-1));
    // A code group: its key text is the type digit and the name.
    ST4_CODEGROUP group{};
    std::strcpy(group.szGroupName, "Trees");
    group.ucGroupFlag = 3;
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, group));
    std::string groupBytes;
    append(groupBytes, std::int16_t(0));
    // The flag appears twice: as the character '3' in front of the name, where it is part of the
    // key, and as a byte of value 3 in field 1.
    groupBytes += std::string("3Trees") + '\0';
    append(groupBytes, std::int16_t(1));
    groupBytes += char(3);
    append(groupBytes, std::int16_t(-1));
    EXPECT_EQ(1u, codeListHeader().ulGroupCount);
    // A given free number is taken; the next add goes on after the counter.
    ST4_APPLICATION app{};
    // 40 is far ahead of the counter, which must not jump to it: the second application, added
    // without a number, gets 1 and not 41.
    app.ulApplNum = 40;
    std::strcpy(app.szApplId, "Survey");
    std::uint8_t blob[3] = {9, 8, 7};
    app.pBlob = blob;
    app.usBlobLen = 3;
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, app));
    EXPECT_EQ(40u, app.ulApplNum);
    ST4_APPLICATION second{};
    std::strcpy(second.szApplId, "Stakeout");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, second));
    EXPECT_EQ(1u, second.ulApplNum);
    // Emptied so that "Survey" can only come from the read that follows, and not from what the
    // adds left in the image.
    ST4I_Lib().current->images.application.rec = {};
    std::uint32_t key = 40;
    ASSERT_EQ(ST4_OK, ST4I_FindRecordByKey(ST4_APPLICATION::c_recordType, &key));
    EXPECT_STREQ("Survey", ST4I_Lib().current->images.application.rec.szApplId);
    // The files are searched only after the close, when all stored bytes have reached them.
    ASSERT_EQ(ST4_OK, ST4_CloseAllPrjFiles(m_handle));
    EXPECT_NE(std::string::npos, fileBytes(m_work + "PRJ0001.X18").find(expected));
    EXPECT_NE(std::string::npos, fileBytes(m_work + "PRJ0001.X06").find(groupBytes));
    std::string part;
    // A variable part is stored as its 16-bit length, here 3, directly followed by its bytes.
    append(part, std::int16_t(3));
    part += "\x09\x08\x07";
    EXPECT_NE(std::string::npos, fileBytes(m_work + "PRJ0001.X08").find(part));
}

TEST_F(AddRecordsTest, NameRulesAndGivenNumbers)
{
    ST4_CODEGROUP group{};
    std::strcpy(group.szGroupName, "Walls");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, group));
    ST4_CODEGROUP again{};
    std::strcpy(again.szGroupName, "Walls");
    EXPECT_EQ(ST4_ERR_DUPLICATE, ST4_Add(m_handle, again));
    // A refused add must not hand out a number: the caller's record still says 0.
    EXPECT_EQ(0u, again.ulGroupNum);
    EXPECT_EQ(1u, codeListHeader().ulGroupCount);
    // The name is changed to a free one, so only the number can be the cause of the refusal.
    again.ulGroupNum = group.ulGroupNum;  // a number the type uses
    std::strcpy(again.szGroupName, "Fences");
    EXPECT_EQ(ST4_ERR_DUPLICATE, ST4_Add(m_handle, again));
    // Code descriptors: the same name with another kind is another descriptor.
    ST4_CODE_DESCRIPTOR code{};
    std::strcpy(code.szCodeId, "TREE");
    code.ulGroupNum = group.ulGroupNum;
    code.ucIntendedUse = 1;
    code.ulShortcut = 12;
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, code));
    // The number of a record of another type in the file is not the type's
    // own, and the file refuses it all the same.
    ST4_CODEGROUP onCode{};
    // Groups and code descriptors lie in the same file. The check for the type finds no group with
    // this number, so the refusal comes from the file itself; here only the failure and the
    // unchanged group count matter.
    std::strcpy(onCode.szGroupName, "Hedges");
    onCode.ulGroupNum = code.ulCodeDescrNum;
    EXPECT_NE(ST4_OK, ST4_Add(m_handle, onCode));
    EXPECT_EQ(1u, codeListHeader().ulGroupCount);
    // A copy whose number is cleared and whose shortcut is made free, which leaves name and use as
    // the only clash. Changing the use to 2 then lets the very same record in.
    ST4_CODE_DESCRIPTOR other = code;
    other.ulCodeDescrNum = 0;
    other.ulShortcut = 13;
    EXPECT_EQ(ST4_ERR_DUPLICATE, ST4_Add(m_handle, other));  // same name and kind
    other.ucIntendedUse = 2;
    EXPECT_EQ(ST4_OK, ST4_Add(m_handle, other));
    ST4_CODE_DESCRIPTOR sameNumber = code;
    // The reverse case: a free name with shortcut 12 still in it. The value set afterwards stands
    // for no shortcut and so cannot clash.
    sameNumber.ulCodeDescrNum = 0;
    std::strcpy(sameNumber.szCodeId, "BUSH");
    EXPECT_EQ(ST4_ERR_DUPLICATE, ST4_Add(m_handle, sameNumber));  // code number 12 taken
    sameNumber.ulShortcut = 2147483647u;  // stands for no number
    EXPECT_EQ(ST4_OK, ST4_Add(m_handle, sameNumber));
    // Coordinate systems: the global store holds a name once, a project
    // versions of it that differ in their time stamps.
    ASSERT_EQ(ST4_OK, ST4_Create(0));
    ST4_REFELLIPS global = ellipsoid("GRS80", 1.0);
    ASSERT_EQ(ST4_OK, ST4_Add(0, global));
    ST4_REFELLIPS global2 = ellipsoid("GRS80", 2.0);
    EXPECT_EQ(ST4_ERR_DUPLICATE, ST4_Add(0, global2));
    // Accepted although the global store already holds the same name and stamp: uniqueness is
    // judged within one store.
    ST4_REFELLIPS local = ellipsoid("GRS80", 1.0);
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, local));
    ST4_REFELLIPS version = ellipsoid("GRS80", 2.0);
    EXPECT_EQ(ST4_OK, ST4_Add(m_handle, version));
    ST4_REFELLIPS sameStamp = ellipsoid("GRS80", 2.0);
    EXPECT_EQ(ST4_ERR_DUPLICATE, ST4_Add(m_handle, sameStamp));
    // One coordinate system per project; any number of them globally.
    ST4_TRFSET set{};
    std::strcpy(set.szName, "Local");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, set));
    ST4_TRFSET set2{};
    std::strcpy(set2.szName, "Other");
    EXPECT_EQ(ST4_ERR_DUPLICATE, ST4_Add(m_handle, set2));
    ASSERT_EQ(ST4_OK, ST4_Add(0, set2));
    ST4_TRFSET set3{};
    std::strcpy(set3.szName, "Third");
    EXPECT_EQ(ST4_OK, ST4_Add(0, set3));
    // Invalid texts.
    ST4_APPLICATION noId{};
    EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_Add(m_handle, noId));
    ST4_REFELLIPS noName = ellipsoid("", 3.0);
    EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_Add(m_handle, noName));
    // Takes away the global store this test created, so that it does not stay behind for others.
    ASSERT_EQ(ST4_OK, ST4_Remove(0));
}

TEST_F(AddRecordsTest, ReferencesThatNameNoRecordAreRefused)
{
    // The records that valid references in the table can name. The code has group number 0, which
    // shows that a descriptor needs no group.
    ST4_INSTRUMENT_INFO info{};
    std::strcpy(info.szInstrId, "TS1");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, info));
    ST4_CODEGROUP group{};
    std::strcpy(group.szGroupName, "G");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, group));
    ST4_CODE_DESCRIPTOR code{};
    std::strcpy(code.szCodeId, "C");
    code.ulShortcut = 2147483647u;
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, code));

    // Each case builds its record inside the function, zeroed apart from what it sets, so the
    // reference under test is the only one at fault.
    struct Case {
        const char* what;
        std::function<short()> add;
        short expected;
    };
    const short h = m_handle;
    const std::uint32_t codeNum = code.ulCodeDescrNum;
    const std::uint32_t infoNum = info.ulInfNum;
    const std::vector<Case> cases = {
        {"calibration of a missing instrument", [h] { ST4_REXA_CALIBRATION r{}; r.lInfNum = 99; return ST4_Add(h, r); }, ST4_ERR_RELATION},
        {"calibration without instrument", [h] { ST4_REXA_CALIBRATION r{}; return ST4_Add(h, r); }, ST4_ERR_RELATION},
        {"calibration of an instrument", [h, infoNum] { ST4_REXA_CALIBRATION r{}; r.lInfNum = std::int32_t(infoNum); return ST4_Add(h, r); }, ST4_OK},
        {"setup without station", [h, infoNum] { ST4_INSTRUMENT_SETUP r{}; r.lInfNum = std::int32_t(infoNum); return ST4_Add(h, r); }, ST4_ERR_RELATION},
        {"attribute of a missing code", [h] { ST4_ATTRIB_DESCRIPTOR r{}; std::strcpy(r.szAttrName, "A"); r.ulCodeDescrNum = 77; return ST4_Add(h, r); }, ST4_ERR_RELATION},
        {"descriptor in a missing group", [h] { ST4_CODE_DESCRIPTOR r{}; std::strcpy(r.szCodeId, "X"); r.ulGroupNum = 55; r.ulShortcut = 2147483647u; return ST4_Add(h, r); }, ST4_ERR_RELATION},
        {"instance of a missing code", [h] { ST4_CODE_INSTANCE r{}; r.ucOwnerType = 4; r.ulCodeDescrNum = 66; return ST4_Add(h, r); }, ST4_ERR_RELATION},
        {"instance with an unchecked owner kind", [h, codeNum] { ST4_CODE_INSTANCE r{}; r.ucOwnerType = 4; r.ulOwnerNum = 12345; r.ulCodeDescrNum = codeNum; return ST4_Add(h, r); }, ST4_OK},
        {"instance of a missing point", [h, codeNum] { ST4_CODE_INSTANCE r{}; r.ucOwnerType = 1; r.ulOwnerNum = 5; r.ulCodeDescrNum = codeNum; return ST4_Add(h, r); }, ST4_ERR_RELATION},
        {"relation of missing features", [h] { ST4_FEATURERELATION r{}; r.ulParentNum = 1; r.ulChildNum = 2; return ST4_Add(h, r); }, ST4_ERR_RELATION},
        {"vector to a missing coordinate", [h] { ST4_VECTOR r{}; std::strcpy(r.szVectorId, "V"); r.ulAttr3 = 8; return ST4_Add(h, r); }, ST4_ERR_RELATION},
        {"point result without application", [h] { ST4_PNT_RESULTS r{}; std::strcpy(r.szRole, "R"); return ST4_Add(h, r); }, ST4_ERR_RELATION},
        {"coordinate system to a missing ellipsoid", [h] { ST4_TRFSET r{}; std::strcpy(r.szName, "S"); r.ulRef1 = 3; return ST4_Add(h, r); }, ST4_ERR_RELATION},
        {"composed transformation of a missing part", [h] { ST4_TRANSFORM r{}; std::strcpy(r.szName, "T"); r.ucKind = 5; std::uint32_t parts[2] = {4, 0}; std::memcpy(r.abParams, parts, sizeof parts); return ST4_Add(h, r); }, ST4_ERR_RELATION},
        {"control pair of a missing transformation", [h] { ST4_TRF_CONTROL r{}; std::strcpy(r.szSrcPointId, "a"); std::strcpy(r.szDstPointId, "b"); r.ulTrfNum = 9; return ST4_Add(h, r); }, ST4_ERR_RELATION},
        {"station equation of a missing line", [h] { ST4_ROAD_STATION_EQUATION r{}; r.ulCLineNum = 4; return ST4_Add(h, r); }, ST4_ERR_RELATION},
    };
    // Runs in table order and keeps what the accepted cases store. The instance for owner 12345
    // added here is the one the check after the loop tries to add again.
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, c.add()) << c.what;
    }
    // The link rule: the same instance twice.
    ST4_CODE_INSTANCE inst{};
    inst.ucOwnerType = 4;
    inst.ulOwnerNum = 12345;
    inst.ulCodeDescrNum = codeNum;
    EXPECT_EQ(ST4_ERR_DUPLICATE, ST4_Add(m_handle, inst));
}

// A number given with an add is refused while a record of the type holds
// it, whatever a check after the number's would say of the record; one that
// a record of another type in the same file holds is refused by the file.
// A refused add leaves the project as it was and the counter where it stood.
TEST_F(AddRecordsTest, AGivenNumberIsRefusedAsTheChecksOrderSays)
{
    ST4_INSTRUMENT_INFO info{};
    std::strcpy(info.szInstrId, "TS1");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, info));
    // Instrument and calibration share a file and its numbers, which the last case of the table
    // needs to provoke a clash between types.
    ST4_REXA_CALIBRATION calibration{};  // in the instrument's file
    calibration.lInfNum = std::int32_t(info.ulInfNum);
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, calibration));
    ST4_APPLICATION held{};
    std::strcpy(held.szApplId, "Held");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, held));

    struct Case {
        const char* what;
        std::function<short()> add;
        short expected;
    };
    const short h = m_handle;
    // An instrument number of 0 means none, so the callers choose separately whether the number,
    // the reference or the identifier is at fault.
    auto application = [h](std::uint32_t number, std::uint32_t instrument, const char* id) {
        ST4_APPLICATION r{};
        r.ulApplNum = number;
        r.ulInfo = instrument;
        std::snprintf(r.szApplId, sizeof r.szApplId, "%s", id);
        return ST4_Add(h, r);
    };
    const std::uint32_t heldNum = held.ulApplNum;
    const std::uint32_t calNum = calibration.ulCalNum;
    // The cases fix the order of the checks. An identifier without its closing zero is reported
    // before a used number, and a used number before a missing instrument: held number and
    // instrument 99 together give ST4_ERR_DUPLICATE, while free number 500 with instrument 99
    // gives ST4_ERR_RELATION. A clash with another type is found last, by the file, and its own
    // code is passed on.
    const std::vector<Case> cases = {
        {"an application's number", [=] { return application(heldNum, 0, "Other"); }, ST4_ERR_DUPLICATE},
        {"an application's number, naming a missing instrument", [=] { return application(heldNum, 99, "Other"); },
         ST4_ERR_DUPLICATE},
        {"an application's number with its own identifier", [=] { return application(heldNum, 0, "Held"); },
         ST4_ERR_DUPLICATE},
        {"an application's number, an identifier without its end",
         [=] { ST4_APPLICATION r{}; r.ulApplNum = heldNum; std::memset(r.szApplId, 'x', sizeof r.szApplId); return ST4_Add(h, r); },
         ST4_ERR_INVALID_DATA},
        {"a free number, naming a missing instrument", [=] { return application(500, 99, "Other"); }, ST4_ERR_RELATION},
        {"a calibration's number for an instrument",
         [=] { ST4_INSTRUMENT_INFO r{}; r.ulInfNum = calNum; std::strcpy(r.szInstrId, "TS2"); return ST4_Add(h, r); },
         short(KRF_RECORD_NUMBER_CLASH)},
    };
    for (const Case& c : cases) {
        // Taken afresh for each case, so a difference is reported under the case that caused it.
        const std::string before = dump();
        EXPECT_EQ(c.expected, c.add()) << c.what;
        EXPECT_EQ(before, dump()) << c.what;
    }
    ST4_APPLICATION next{};
    std::strcpy(next.szApplId, "Next");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, next));
    // The counter stands right behind the held application: neither the refused adds nor the
    // attempt with 500 moved it.
    EXPECT_EQ(heldNum + 1, next.ulApplNum);
    // The same number 500 as in the table, now without an instrument. That it is accepted shows
    // the refused add had not left the number in use.
    EXPECT_EQ(ST4_OK, application(500, 0, "Free"));
}

TEST_F(AddRecordsTest, AnAddFailingAtAnyStepLeavesTheProjectAsItWas)
{
    ST4_CODEGROUP group{};
    std::strcpy(group.szGroupName, "Base");
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, group));
    ST4_REFELLIPS e = ellipsoid("Base", 1.0);
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, e));
    // Two steps each: the record, then its count in the header.
    for (int step = 0; step < 2; ++step) {
        const std::string before = dump();
        ST4_CODEGROUP g{};
        std::strcpy(g.szGroupName, "New");
        // With step 0 the first write fails, so nothing is stored. With step 1 the record gets
        // through and the write of the count fails, so the add has to take the stored record back.
        ST4I_FailWriteAfter(step);
        EXPECT_EQ(ST4_ERR_DISK_FULL, ST4_Add(m_handle, g)) << step;
        EXPECT_EQ(0u, g.ulGroupNum);
        EXPECT_EQ(before, dump()) << step;
        ST4_REFELLIPS n = ellipsoid("New", 2.0);
        // Set again for this add, because the number counts writes from here and the group's add
        // has already used its own.
        ST4I_FailWriteAfter(step);
        EXPECT_EQ(ST4_ERR_DISK_FULL, ST4_Add(m_handle, n)) << step;
        EXPECT_EQ(before, dump()) << step;
    }
    // Switches the forced failure off, so the last add can succeed.
    ST4I_FailWriteAfter(-1);
    ST4_CODEGROUP g{};
    std::strcpy(g.szGroupName, "New");
    EXPECT_EQ(ST4_OK, ST4_Add(m_handle, g));
    // "Base" and this one; the failed attempts have left nothing in the count.
    EXPECT_EQ(2u, codeListHeader().ulGroupCount);
}

TEST_F(AddRecordsTest, SessionNumbersAreRecordNumbers)
{
    ST4_SESSIONINFO first{};
    std::strcpy(first.szName, "Day 1");
    first.usSessionNum = 900;  // a given number is ignored
    ASSERT_EQ(ST4_OK, ST4_Add(m_handle, first));
    EXPECT_EQ(1, first.usSessionNum);
    // Past 16 bits a session number cannot be held: refused, not cut.
    ASSERT_EQ(0, KRF_SetNextRecordNumber(slot(0), 0x10000));
    ST4_SESSIONINFO late{};
    std::strcpy(late.szName, "Day 2");
    // 0x10000 is 65536, one more than 16 bits can hold; cut to that width it would become 0, the
    // value that stands for no number.
    EXPECT_EQ(ST4_ERR_NO_MORE_KEYS, ST4_Add(m_handle, late));
    EXPECT_EQ(0, late.usSessionNum);
}

// An operation's journal nests in an open one and hands it its steps; the
// outer one, failing, takes back its own steps and those of the journals
// inside it, though not what was stored while it was paused, nor what a
// journal opened during the pause kept. One inside that fails takes back
// only its own.
TEST_F(AddRecordsTest, AFailedJournalTakesBackWhatItsInnerJournalsKeptButNotWhatAPauseKept)
{
    // Returns the result instead of checking it, so that a failed ASSERT at the call leaves the
    // test itself and not just the helper.
    const auto add = [this](const char* name) {
        ST4_SESSIONINFO day{};
        std::snprintf(day.szName, sizeof day.szName, "%s", name);
        return ST4_Add(m_handle, day);
    };
    // Reads through the public functions, also while journals are open, and so shows what callers
    // would see at that moment. A set makes the comparison independent of the order in which
    // records were stored.
    const auto stored = [this] {
        std::set<std::string> names;
        ST4_SESSIONINFO day{};
        for (short rc = ST4_Read(m_handle, day, ST4_SEQ_FIRST); rc == ST4_OK;
             rc = ST4_Read(m_handle, day, ST4_SEQ_NEXT)) {
            names.emplace(day.szName);
        }
        return names;
    };
    ASSERT_EQ(ST4_OK, add("Before"));
    {
        ST4I_WriteJournal outer;
        ASSERT_EQ(ST4_OK, add("Taken back 1"));
        {
            // Steps stored until this object goes out of scope are not noted in the outer journal,
            // so its failure cannot take them back.
            ST4I_JournalPause pause;
            ASSERT_EQ(ST4_OK, add("Kept while paused"));
            // Opened while the outer journal is paused, so it does not nest in it: once it commits
            // here, its steps are final.
            ST4I_WriteJournal duringThePause;
            ASSERT_EQ(ST4_OK, add("Kept by a journal of the pause"));
            EXPECT_EQ(ST4_OK, duringThePause.finish(ST4_OK));
        }
        ASSERT_EQ(ST4_OK, add("Taken back 2"));
        {
            ST4I_WriteJournal inner;
            ASSERT_EQ(ST4_OK, add("Taken back with the inner one"));
            // finish() gets the operation's result and returns it. An error makes the journal take
            // back its steps at once, before the scope ends.
            EXPECT_EQ(ST4_ERR_DISK_FULL, inner.finish(ST4_ERR_DISK_FULL));
        }
        ASSERT_EQ(ST4_OK, add("Taken back 3"));
        // At this point only the inner journal's record is gone; the outer journal's steps before
        // and after it are still stored.
        EXPECT_EQ((std::set<std::string>{"Before", "Taken back 1", "Kept while paused",
                                            "Kept by a journal of the pause", "Taken back 2", "Taken back 3"}),
                  stored());
        // Now the three steps noted in the outer journal go, including the one made after the
        // pause, which shows that noting had resumed.
        EXPECT_EQ(ST4_ERR_DISK_FULL, outer.finish(ST4_ERR_DISK_FULL));
    }
    EXPECT_EQ((std::set<std::string>{"Before", "Kept while paused", "Kept by a journal of the pause"}), stored());
    // A journal that commits keeps its steps, and the next one starts afresh.
    {
        ST4I_WriteJournal committed;
        ASSERT_EQ(ST4_OK, add("After"));
        EXPECT_EQ(ST4_OK, committed.finish(ST4_OK));
    }
    {
        // Had the committed journal left its steps behind, this failure would take "After" back
        // too; only "Taken back 4" may disappear.
        ST4I_WriteJournal failed;
        ASSERT_EQ(ST4_OK, add("Taken back 4"));
        EXPECT_EQ(ST4_ERR_DISK_FULL, failed.finish(ST4_ERR_DISK_FULL));
    }
    EXPECT_EQ((std::set<std::string>{"Before", "Kept while paused", "Kept by a journal of the pause", "After"}),
              stored());
}

}  // namespace
