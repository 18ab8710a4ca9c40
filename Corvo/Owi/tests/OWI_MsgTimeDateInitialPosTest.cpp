// The time, initial position and instrument id answer of a port: once for
// a get request (class 133), in the form of the request.
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Bss/Bss_Tim/BSS_TIM_Ymdhms.h"
#include "Owi/OWI_MsgTimeDateInitialPos.h"
#include "Owi/OWI_SubController.h"
#include "Owi/OWI_SubControllerContainer.h"
#include "Owi/tests/OWI_RequestRecorder.h"
#include "OwiTestSupport.h"
#include "Qsc/QSC_CorvoSystemController.h"

#include <gtest/gtest.h>

#include <string>

using namespace OWI;
using namespace OWI::TEST;

namespace {

class CaptureWriterC : public BSS::BIO::WriterC {
public:
    long write(const unsigned char* data, unsigned short length) override
    {
        bytes.insert(bytes.end(), data, data + length);
        return length;
    }
    void discardWr() override {}
    BytesT bytes;
};

// GPS week 1316, Wednesday 00:01:00 GPS time.
constexpr unsigned short WEEK = 1316;
constexpr unsigned long MS_OF_WEEK = 3u * 86400000u + 60000u;

class MsgTimeDateInitialPosTest : public testing::Test {
protected:
    MsgRequestT iniRequest(bool binary) { return MsgRequestBuilderC(133).binary(binary).rate(RATE_ONCE); }

    RamDiskT m_disk;
    ClockT m_clock{WEEK, MS_OF_WEEK};
    QSC::CorvoSystemControllerC m_system;
    SubControllerContainerC m_container;
    CaptureWriterC m_writer;
    NullReaderC m_reader;
    SubControllerC m_port{m_container, &m_reader, m_writer, 1};
};

} // namespace

TEST_F(MsgTimeDateInitialPosTest, WithoutInitialPositionThePositionPartIsLeftOut)
{
    m_container.setSystemController(&m_system);
    BSS::TIM::YmdhmsC now(BSS::TIM::GpsC(WEEK, MS_OF_WEEK));
    now.toTimeBase(BSS::TIM::TB_UTC);

    ASSERT_EQ(m_port.procOneShotRequest(iniRequest(true)), RESULT_DONE);
    // Frame: sync, length, class 133, then part flags 5 (time and
    // instrument id), day, month, year, hour, minute, second, zone, id.
    ASSERT_GE(m_writer.bytes.size(), 14u);
    EXPECT_EQ(m_writer.bytes[4], 133);
    EXPECT_EQ(m_writer.bytes[5], 0x05);
    const BytesT date{m_writer.bytes.begin() + 6, m_writer.bytes.begin() + 11};
    EXPECT_EQ(date, (BytesT{now.day, now.month, static_cast<unsigned char>(now.year % 100), now.hour, now.minute}));

    // The text form carries the same record.
    m_writer.bytes.clear();
    ASSERT_EQ(m_port.procOneShotRequest(iniRequest(false)), RESULT_DONE);
    const std::string text(m_writer.bytes.begin(), m_writer.bytes.end());
    EXPECT_EQ(text.rfind("$PKVAR,INI,", 0), 0u) << text;

    // A direct request keeps the record for a look.
    MsgTimeDateInitialPosC answer(true, 0, RATE_ONCE, &m_port, true);
    ASSERT_EQ(answer.request(0, 0), 0);
    EXPECT_EQ(answer.getRecord().flags, 0x05);
    EXPECT_EQ(answer.getRecord().year, now.year % 100);
    EXPECT_EQ(answer.getRecord().initialPosition[0], 0.0);
}

TEST_F(MsgTimeDateInitialPosTest, AnInactiveAnswerSendsNothing)
{
    m_container.setSystemController(&m_system);
    MsgTimeDateInitialPosC answer(true, 0, RATE_ONCE, &m_port, false);
    EXPECT_EQ(answer.request(0, 0), 0);
    EXPECT_TRUE(m_writer.bytes.empty());
}
