// Record images: point keys, code-list key texts, reading records with
// their variable-length parts, compound key decoders.
#include "ST4_TestSupport.h"

#include "ODB/Odb_Dbs/St4/ST4I_Codecs.h"
#include "ODB/Odb_Dbs/St4/ST4I_Lookup.h"
#include "ODB/Odb_Dbs/St4/ST4I_RecordImages.h"
#include "ODB/Odb_Dbs/St4/ST4I_Schema.h"
#include "ODB/Odb_Dbs/St4/ST4I_Write.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

using St4Test::St4JobFixture;

TEST(St4PointKey, MakeAndSplit)
{
    char key[64] = "P100";
    ASSERT_TRUE(ST4I_MakePointKey(key, sizeof key, 9, 255));
    EXPECT_STREQ("P100\n255\n9", key);
    ASSERT_TRUE(ST4I_MakePointKey(key, sizeof key, 0x102, 0x203));  // low 8 bits, an old suffix replaced
    EXPECT_STREQ("P100\n3\n2", key);
    std::uint8_t coordClass = 7;
    std::uint8_t qualityClass = 7;
    EXPECT_EQ(4, ST4I_SplitPointKey(key, coordClass, qualityClass));
    EXPECT_STREQ("P100", key);
    EXPECT_EQ(2, coordClass);
    EXPECT_EQ(3, qualityClass);
    // Without a newline: unchanged, classes 0.
    EXPECT_EQ(0, ST4I_SplitPointKey(key, coordClass, qualityClass));
    EXPECT_STREQ("P100", key);
    EXPECT_EQ(0, coordClass + qualityClass);
    // One newline only: a quality class without a coordinate class.
    char one[] = "Q\n40";
    EXPECT_EQ(1, ST4I_SplitPointKey(one, coordClass, qualityClass));
    EXPECT_EQ(40, qualityClass);
    EXPECT_EQ(0, coordClass);
    EXPECT_EQ(3, ST4I_LineLength("abc\ndef"));
    EXPECT_EQ(3, ST4I_LineLength("abc"));
    // The longest point id an add accepts (48) with a two-digit quality
    // class fills the 54-byte key; a three-digit class would not fit and is
    // refused instead of written past the key.
    char longest[54] = {};
    std::memset(longest, 'x', 48);
    ASSERT_TRUE(ST4I_MakePointKey(longest, sizeof longest, 9, 40));
    EXPECT_EQ(53u, std::strlen(longest));
    std::memset(longest, 0, sizeof longest);
    std::memset(longest, 'x', 48);
    EXPECT_FALSE(ST4I_MakePointKey(longest, sizeof longest, 9, 255));
    EXPECT_EQ(std::string(48, 'x'), longest);
}

class RecordImagesTest : public St4JobFixture {
protected:
    ST4I_IMAGES& images() { return ST4I_Lib().current->images; }
    // The index of the field list's (last) constant one-byte part, -1 without one.
    static int zeroPart(const KRF_FieldDesc* fields)
    {
        int zero = -1;
        for (int i = 0; fields[i].type != 'E'; ++i) {
            if (fields[i].value == ST4I_ZeroBytePart()) {
                zero = i;
            }
        }
        return zero;
    }
    // Adds the image of `type` with the given parts in place of its 'B' fields.
    int add(int slotNumber, int type, int kind, std::initializer_list<std::pair<int, std::vector<std::uint8_t>*>> parts)
    {
        ST4I_BindSession(*ST4I_Lib().current);
        KRF_FieldDesc* fields = ST4I_FieldList(type);
        for (const auto& [field, bytes] : parts) {
            fields[field].value = bytes->data();
            fields[field].length = std::int16_t(bytes->size());
        }
        KRF_Context* ctx = slot(slotNumber);
        ctx->statusByte = std::uint8_t(kind);
        ctx->presetRecordNumber = -1;
        const int rc = KRF_AddRecord(ctx, fields);
        for (const auto& part : parts) {
            fields[part.first].value = nullptr;
            fields[part.first].length = 0;
        }
        return rc == 0 ? ctx->currentRecord : -1;
    }
    // Adds the point "BM1" with `part` as its coordinate's variable part and
    // makes it the current record of its file.
    void addCurrentPoint(std::vector<std::uint8_t>& part)
    {
        ASSERT_EQ(ST4_OK, ST4I_CreateFileSlot(1));
        ST4_PNTINFO info {};
        std::strcpy(info.szPointId, "BM1");
        info.usInfFlags = 0xC000;
        ST4_COORD coord {};
        ST4I_CopyPointInfo(info, 1);
        ASSERT_EQ(ST4_OK, ST4I_CopyPointRecord(coord, 1));
        const int point = add(1, 28, 0, {{40, &part}});
        ASSERT_GT(point, 0);
        slot(1)->currentRecord = point;
    }
    // Reads the current point into `pair` as a read hands it out.
    static void readPoint(ST4_PNTCOORD& pair)
    {
        ASSERT_EQ(ST4_OK, ST4I_CopyRecord(nullptr, ST4_PNTCOORD::c_recordType, 1));
        ST4I_CopyPointInfo(pair.stPntInfo, 2);
        ASSERT_EQ(ST4_OK, ST4I_CopyPointRecord(pair.stCoord, 2));
    }
};

TEST_F(RecordImagesTest, PointRecordsReadWithAndWithoutTheirPart)
{
    ASSERT_EQ(ST4_OK, ST4I_CreateFileSlot(1));
    ST4_PNTINFO info {};
    std::strcpy(info.szPointId, "BM12");
    info.usInfFlags = 0xC000;
    ST4_COORD coord {};
    coord.ulApplNum = 3;
    coord.ucQualityClass = 40;
    coord.ucCoordClass = 2;
    coord.dX = 1000.25;
    coord.dY = -20.5;
    coord.dTime = 60000.5;
    std::memcpy(coord.acMdbTag, "RAW1", 4);
    coord.afCofactors[6] = 0.25f;
    ST4I_CopyPointInfo(info, 1);
    ASSERT_EQ(ST4_OK, ST4I_CopyPointRecord(coord, 1));
    EXPECT_STREQ("BM12\n40\n2", images().point.szKey);
    std::vector<std::uint8_t> part = {1, 2, 3, 4, 5};
    const int number = add(1, 28, 0, {{40, &part}});
    ASSERT_GT(number, 0);

    images() = ST4I_IMAGES();
    slot(1)->currentRecord = number;
    ASSERT_EQ(ST4_OK, ST4I_CopyRecord(nullptr, ST4_PNTCOORD::c_recordType, 0));
    EXPECT_EQ(0, images().point.usBlobLen);
    EXPECT_EQ(nullptr, images().point.pBlob);
    ASSERT_EQ(ST4_OK, ST4I_CopyRecord(nullptr, ST4_PNTCOORD::c_recordType, 1));
    ASSERT_EQ(5, images().point.usBlobLen);
    EXPECT_EQ(part, std::vector<std::uint8_t>(images().point.pBlob, images().point.pBlob + 5));
    ST4_PNTINFO infoBack {};
    ST4_COORD coordBack {};
    ST4I_CopyPointInfo(infoBack, 2);
    ASSERT_EQ(ST4_OK, ST4I_CopyPointRecord(coordBack, 2));
    EXPECT_EQ(std::uint32_t(number), infoBack.ulPntNum);
    EXPECT_STREQ("BM12", infoBack.szPointId);
    EXPECT_EQ(0xC000, infoBack.usInfFlags);
    EXPECT_EQ(40, coordBack.ucQualityClass);
    EXPECT_EQ(2, coordBack.ucCoordClass);
    EXPECT_EQ(1000.25, coordBack.dX);
    EXPECT_EQ(60000.5, coordBack.dTime);
    EXPECT_EQ(0, std::memcmp(coordBack.acMdbTag, "RAW1", 4));
    EXPECT_EQ(0.25f, coordBack.afCofactors[6]);
    std::free(coordBack.pBlob);

    slot(1)->currentRecord = -1;
    EXPECT_EQ(ST4_ERR_NO_DATA, ST4I_CopyRecord(nullptr, ST4_PNTCOORD::c_recordType, 1));
    EXPECT_EQ(ST4_ERR_PARAMETER, ST4I_CopyRecord(nullptr, ST4_SESSIONINFO::c_recordType, 1));
    EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4I_CopyRecord(nullptr, ST4_FEATURE::c_recordType, 1));
}

TEST_F(RecordImagesTest, ApplicationsKeepBothParts)
{
    ASSERT_EQ(ST4_OK, ST4I_CreateFileSlot(8));
    std::strcpy(images().application.rec.szApplId, "Survey");
    images().application.rec.ulType = 4;
    std::vector<std::uint8_t> first(700, 0x11);
    std::vector<std::uint8_t> second = {9};
    const int number = add(8, 42, 0, {{10, &first}, {11, &second}});
    ASSERT_GT(number, 0);
    images() = ST4I_IMAGES();
    slot(8)->currentRecord = number;
    ASSERT_EQ(ST4_OK, ST4I_CopyRecord(nullptr, ST4_APPLICATION::c_recordType, 1));
    ST4_APPLICATION& a = images().application.rec;
    EXPECT_EQ(std::uint32_t(number), a.ulApplNum);
    EXPECT_STREQ("Survey", a.szApplId);
    ASSERT_EQ(700, a.usBlobLen);
    EXPECT_EQ(first, std::vector<std::uint8_t>(a.pBlob, a.pBlob + 700));
    ASSERT_EQ(1, a.usBlobLen2);
    EXPECT_EQ(9, a.pBlob2[0]);
    std::free(a.pBlob);
    std::free(a.pBlob2);
}

TEST_F(RecordImagesTest, ApplicationPartsOfEverySizeComeBackWhole)
{
    // Either part missing, one byte, around a page (a value of a page or more
    // is read straight into the caller's buffer) and as long as a record
    // allows, each read after a record whose parts were longer.
    struct Case {
        int first;  // -1: no part
        int second;
    };
    const Case cases[] = {{-1, -1}, {30000, -1}, {-1, 1}, {1, 30000}, {4095, 4096}, {4096, -1}, {-1, -1}, {12000, 18000}};
    ASSERT_EQ(ST4_OK, ST4I_CreateFileSlot(8));
    std::vector<int> numbers;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        images() = ST4I_IMAGES();
        std::snprintf(images().application.rec.szApplId, sizeof images().application.rec.szApplId, "A%zu", i);
        std::vector<std::uint8_t> first(std::size_t(std::max(cases[i].first, 0)), std::uint8_t(0x10 + i));
        std::vector<std::uint8_t> second(std::size_t(std::max(cases[i].second, 0)), std::uint8_t(0x80 + i));
        std::vector<std::pair<int, std::vector<std::uint8_t>*>> parts;
        if (cases[i].first >= 0) {
            parts.emplace_back(10, &first);
        }
        if (cases[i].second >= 0) {
            parts.emplace_back(11, &second);
        }
        const int number = parts.empty()       ? add(8, 42, 0, {})
                           : parts.size() == 2 ? add(8, 42, 0, {parts[0], parts[1]})
                                               : add(8, 42, 0, {parts[0]});
        ASSERT_GT(number, 0) << i;
        numbers.push_back(number);
    }
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        slot(8)->currentRecord = numbers[i];
        ASSERT_EQ(ST4_OK, ST4I_CopyRecord(nullptr, ST4_APPLICATION::c_recordType, 1)) << i;
        ST4_APPLICATION& a = images().application.rec;
        EXPECT_EQ(std::uint32_t(numbers[i]), a.ulApplNum) << i;
        EXPECT_EQ("A" + std::to_string(i), std::string(a.szApplId)) << i;
        const auto expectPart = [&](int length, std::uint16_t stored, const std::uint8_t* data, std::uint8_t fill) {
            if (length <= 0) {
                EXPECT_EQ(0, stored) << i;
                EXPECT_EQ(nullptr, data) << i;
                return;
            }
            ASSERT_EQ(length, stored) << i;
            ASSERT_NE(nullptr, data) << i;
            EXPECT_EQ(std::vector<std::uint8_t>(std::size_t(length), fill), std::vector<std::uint8_t>(data, data + length))
                << i;
        };
        expectPart(cases[i].first, a.usBlobLen, a.pBlob, std::uint8_t(0x10 + i));
        expectPart(cases[i].second, a.usBlobLen2, a.pBlob2, std::uint8_t(0x80 + i));
        std::free(a.pBlob);
        std::free(a.pBlob2);
        a.pBlob = a.pBlob2 = nullptr;
        a.usBlobLen = a.usBlobLen2 = 0;
    }
}

TEST_F(RecordImagesTest, BuffersHandedToTheCallerAreReleasedOnce)
{
    // A coordinate read with its part: released, then nothing left to release.
    std::vector<std::uint8_t> part = {1, 2, 3};
    ASSERT_NO_FATAL_FAILURE(addCurrentPoint(part));
    ST4_PNTCOORD pair {};
    ASSERT_NO_FATAL_FAILURE(readPoint(pair));
    ASSERT_EQ(3, pair.stCoord.usBlobLen);
    EXPECT_EQ(ST4_OK, ST4_FreeBlobMemory(m_handle, pair));
    EXPECT_EQ(nullptr, pair.stCoord.pBlob);
    EXPECT_EQ(0, pair.stCoord.usBlobLen);
    EXPECT_EQ(nullptr, images().point.pBlob);
    EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_FreeBlobMemory(m_handle, pair));

    // An application with its first part only: that part is released all
    // the same, and the missing second one is reported.
    ASSERT_EQ(ST4_OK, ST4I_CreateFileSlot(8));
    std::vector<std::uint8_t> first(40, 0x22);
    const int application = add(8, 42, 0, {{10, &first}});
    ASSERT_GT(application, 0);
    slot(8)->currentRecord = application;
    ASSERT_EQ(ST4_OK, ST4I_CopyRecord(nullptr, ST4_APPLICATION::c_recordType, 1));
    ST4_APPLICATION a = images().application.rec;
    ASSERT_EQ(40, a.usBlobLen);
    ASSERT_EQ(nullptr, a.pBlob2);
    EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4_FreeBlobMemory(m_handle, a));
    EXPECT_EQ(nullptr, a.pBlob);
    EXPECT_EQ(0, a.usBlobLen);

    ST4_CODEGROUP group {};
    EXPECT_EQ(ST4_ERR_PARAMETER, ST4_FreeBlobMemory(m_handle, group));
    ST4_ATTACHMENT attachment {};
    EXPECT_EQ(ST4_ERR_NOT_OPEN, ST4_FreeBlobMemory(short(m_handle + 3), attachment));
}

// Each read hands the caller a buffer of its own, which the session's image
// points at until the next read. Releasing an earlier read's buffer leaves
// the image with the later one.
TEST_F(RecordImagesTest, ReleasingAnEarlierReadsPartLeavesTheImageWithTheLaterOne)
{
    std::vector<std::uint8_t> part = {1, 2, 3};
    ASSERT_NO_FATAL_FAILURE(addCurrentPoint(part));
    ST4_PNTCOORD earlier {};
    ST4_PNTCOORD later {};
    ASSERT_NO_FATAL_FAILURE(readPoint(earlier));
    ASSERT_NO_FATAL_FAILURE(readPoint(later));
    ASSERT_NE(earlier.stCoord.pBlob, later.stCoord.pBlob);
    ASSERT_EQ(later.stCoord.pBlob, images().point.pBlob);
    EXPECT_EQ(ST4_OK, ST4_FreeBlobMemory(m_handle, earlier));
    EXPECT_EQ(later.stCoord.pBlob, images().point.pBlob);
    EXPECT_EQ(ST4_OK, ST4_FreeBlobMemory(m_handle, later));
    EXPECT_EQ(nullptr, images().point.pBlob);
}

TEST_F(RecordImagesTest, TransformationParametersComeBackUnpacked)
{
    ASSERT_EQ(ST4_OK, ST4I_CreateFileSlot(18));
    ST4I_Lib().current->coordSysSlot = 18;
    ST4_TRANSFORM& t = images().transform;
    t.ucKind = 5;
    std::strcpy(t.szName, "hybrid");
    const std::uint32_t parts[2] = {7, 8};
    std::memcpy(t.abParams, parts, 8);
    t.abParams[8] = 3;
    std::uint8_t* packed = nullptr;
    std::uint16_t length = 0;
    ASSERT_EQ(ST4_OK, ST4I_PackTransformParams(t.abParams, packed, length, t.ucKind));
    std::vector<std::uint8_t> stored(packed, packed + length);
    delete[] packed;
    EXPECT_EQ(9u, stored.size());
    const int number = add(18, 21, 17, {{3, &stored}});
    ASSERT_GT(number, 0);
    images() = ST4I_IMAGES();
    std::memset(images().transform.abParams, 0x5A, sizeof images().transform.abParams);
    slot(18)->currentRecord = number;
    ASSERT_EQ(ST4_OK, ST4I_CopyRecord(nullptr, ST4_TRANSFORM::c_recordType, 1));
    EXPECT_STREQ("hybrid", images().transform.szName);
    const std::uint8_t expected[12] = {7, 0, 0, 0, 8, 0, 0, 0, 3, 0, 0, 0};
    EXPECT_EQ(0, std::memcmp(expected, images().transform.abParams, 12));
    EXPECT_EQ(0x5A, images().transform.abParams[12]);  // beyond the block: unchanged
}

// A damaged record whose constant one-byte part is stored longer: the read
// is refused, and the type's field list keeps a room of one byte for that
// part (the read reported the stored length there), so that the next read
// stays inside it.
TEST_F(RecordImagesTest, AConstantPartStoredLongerIsRefusedAndKeepsItsRoom)
{
    ASSERT_EQ(ST4_OK, ST4I_CreateFileSlot(18));
    ST4I_Lib().current->coordSysSlot = 18;
    ASSERT_EQ(18, ST4I_SessionSlot(ST4_TRFSET::c_recordType));
    ST4I_BindSession(*ST4I_Lib().current);
    KRF_FieldDesc* fields = ST4I_FieldList(ST4_TRFSET::c_recordType);
    const int zero = zeroPart(fields);
    ASSERT_GE(zero, 0);
    std::vector<std::uint8_t> longer(40, 0);  // zeros: the part's byte stays what it is
    fields[zero].value = longer.data();
    fields[zero].length = std::int16_t(longer.size());
    KRF_Context* ctx = slot(18);
    ctx->statusByte = 16;
    ctx->presetRecordNumber = -1;
    const int rc = KRF_AddRecord(ctx, fields);
    fields[zero].value = const_cast<void*>(ST4I_ZeroBytePart());
    fields[zero].length = 1;
    ASSERT_EQ(0, rc);
    for (int read = 0; read < 2; ++read) {
        EXPECT_EQ(ST4_ERR_INVALID_DATA, ST4I_ReadCurrentOf(ST4_TRFSET::c_recordType)) << read;
        EXPECT_EQ(1, fields[zero].length) << read;
    }
}

// A record whose constant one-byte part holds another value (a damaged
// record, or one written elsewhere) reads like any other, and what it held
// goes into no record stored after it: a later add and a rewrite of that
// record both store the constant.
TEST_F(RecordImagesTest, AnOddConstantPartReadIsStoredByNoLaterRecord)
{
    ASSERT_EQ(ST4_OK, ST4I_CreateFileSlot(18));
    ST4I_Lib().current->coordSysSlot = 18;
    ST4I_BindSession(*ST4I_Lib().current);
    KRF_FieldDesc* fields = ST4I_FieldList(ST4_TRFSET::c_recordType);
    const int zero = zeroPart(fields);
    ASSERT_GE(zero, 0);
    KRF_Context* ctx = slot(18);
    // The part's stored byte, read into a byte of the test's own.
    const auto storedPart = [&](int record) {
        std::uint8_t probe = 0xEE;
        int count = 0;
        while (fields[count].type != 'E') {
            ++count;
        }
        std::vector<KRF_FieldDesc> own(fields, fields + count + 1);
        own[std::size_t(zero)].value = &probe;
        own[std::size_t(zero)].length = 1;
        ctx->currentRecord = record;
        EXPECT_EQ(0, KRF_ReadCurrent(ctx, own.data())) << record;
        return int(probe);
    };
    std::vector<std::uint8_t> odd = {7};
    const int oddRecord = add(18, 20, 16, {{zero, &odd}});
    ASSERT_GT(oddRecord, 0);
    ASSERT_EQ(7, storedPart(oddRecord));
    fields[zero].value = const_cast<void*>(ST4I_ZeroBytePart());
    fields[zero].length = 1;

    ctx->currentRecord = oddRecord;
    ASSERT_EQ(ST4_OK, ST4I_ReadCurrentOf(ST4_TRFSET::c_recordType));
    ctx->statusByte = 16;
    ctx->presetRecordNumber = -1;
    ASSERT_EQ(ST4_OK, ST4I_AddRecord(18, ST4I_FieldList(ST4_TRFSET::c_recordType)));
    const int added = ctx->currentRecord;
    EXPECT_EQ(0, storedPart(added));

    ctx->currentRecord = oddRecord;
    ASSERT_EQ(ST4_OK, ST4I_ReadCurrentOf(ST4_TRFSET::c_recordType));
    ASSERT_EQ(ST4_OK, ST4I_RewriteCurrent(18, ST4I_FieldList(ST4_TRFSET::c_recordType)));
    EXPECT_EQ(0, storedPart(oddRecord));
    EXPECT_EQ(0, storedPart(added));
}

TEST_F(RecordImagesTest, CodeListKeyTexts)
{
    ST4_CODE_DESCRIPTOR code {};
    std::strcpy(code.szCodeId, "AB");
    code.ulGroupNum = 12;
    code.ucIntendedUse = 7;
    images().codeDescriptor.ucAfterKey = 0x55;
    ST4I_StoreKeyedText(ST4_CODE_DESCRIPTOR::c_recordType, &code, 1);
    EXPECT_STREQ("4AB\n127", images().codeDescriptor.szKey);
    EXPECT_EQ(0, images().codeDescriptor.ucAfterKey);
    ST4_CODE_DESCRIPTOR back {};
    images().codeDescriptor.rec = ST4_CODE_DESCRIPTOR();
    ST4I_StoreKeyedText(ST4_CODE_DESCRIPTOR::c_recordType, &back, 2);
    EXPECT_STREQ("AB", back.szCodeId);
    EXPECT_EQ(7, back.ucIntendedUse);

    ST4_CODEGROUP group {};
    std::strcpy(group.szGroupName, "Trees");
    ST4I_StoreKeyedText(ST4_CODEGROUP::c_recordType, &group, 1);
    EXPECT_STREQ("3Trees", images().codeGroup.szKey);
    ST4_ATTRIB_DESCRIPTOR attribute {};
    std::strcpy(attribute.szAttrName, "Trees");
    ST4I_StoreKeyedText(ST4_ATTRIB_DESCRIPTOR::c_recordType, &attribute, 1);
    EXPECT_STREQ("5Trees", images().attribDescriptor.szKey);
    ST4_ATTRIB_DESCRIPTOR attributeBack {};
    ST4I_StoreKeyedText(ST4_ATTRIB_DESCRIPTOR::c_recordType, &attributeBack, 0);
    EXPECT_STREQ("Trees", attributeBack.szAttrName);
    ST4I_StoreKeyedText(ST4_VECTOR::c_recordType, &attributeBack, 1);  // not of the code list: nothing

    ST4_GEOIDMODEL geoid {};
    std::strcpy(geoid.szFileName, "geoid.bin");
    ST4I_CopyGeoidModelRecord(&geoid, 1);
    ST4_GEOIDMODEL geoidBack {};
    ST4I_CopyGeoidModelRecord(&geoidBack, 2);
    EXPECT_STREQ("geoid.bin", geoidBack.szFileName);
    ST4I_CopyTesselRecord(nullptr, 2);
}

TEST(St4CompoundKeys, Decoders)
{
    // Slot 10, index 2: application, role, sequence.
    const std::uint8_t roleKey[] = {14, 5, 0, 0, 0, 'r', 'o', 'l', 'e', 0, 9, 0, 0, 0};
    std::uint32_t application = 77;
    char role[17] = "old";
    ST4I_DecodeApplRoleKey(roleKey, application, role);
    EXPECT_EQ(5u, application);
    EXPECT_STREQ("role", role);
    const std::uint8_t empty[] = {0};
    ST4I_DecodeApplRoleKey(empty, application, role);
    EXPECT_EQ(0u, application);
    EXPECT_STREQ("role", role);

    std::uint8_t timeKey[13] = {12, 6, 0, 0, 0};
    const double when = 60123.75;
    std::memcpy(timeKey + 5, &when, 8);
    double time = 0;
    ST4I_DecodeApplTimeKey(timeKey, application, time);
    EXPECT_EQ(6u, application);
    EXPECT_EQ(when, time);
    ST4I_DecodeApplTimeKey(empty, application, time);
    EXPECT_EQ(6u, application);

    const std::uint8_t ownerKey[] = {5, 3, 0x10, 0x27, 0, 0};
    std::uint8_t ownerKind = 0;
    std::uint32_t owner = 0;
    ST4I_DecodeOwnerKey(ownerKey, ownerKind, owner);
    EXPECT_EQ(3, ownerKind);
    EXPECT_EQ(10000u, owner);

    const std::uint8_t featureKey[] = {9, 2, 0, 0, 0, 30, 'F', '1', 0};
    std::uint32_t geometryType = 0;
    std::uint8_t featureType = 0;
    char id[49] = "keep";
    ST4I_DecodeFeatureKey(featureKey, geometryType, featureType, id);
    EXPECT_EQ(2u, geometryType);
    EXPECT_EQ(30, featureType);
    EXPECT_STREQ("F1", id);
    ST4I_DecodeFeatureKey(empty, geometryType, featureType, id);
    EXPECT_EQ(0u, geometryType + featureType);
    EXPECT_STREQ("F1", id);
    // A text longer than its field (a damaged file) is cut to the field; one
    // without its terminator ends with the key.
    std::uint8_t longKey[72] = {70, 1, 0, 0, 0, 4};
    std::memset(longKey + 6, 'L', 65);
    ST4I_DecodeFeatureKey(longKey, geometryType, featureType, id);
    EXPECT_EQ(std::string(48, 'L'), id);
    std::uint8_t shortKey[12] = {8, 7, 0, 0, 0, 'a', 'b', 'c', 'd', 'X', 'X', 'X'};
    ST4I_DecodeApplRoleKey(shortKey, application, role);
    EXPECT_STREQ("abcd", role);
}

}  // namespace
