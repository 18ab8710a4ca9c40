// The NMEA output page at work in the running receiver: a key script on
// command 804 puts the first output on serial port 1 (a pseudo-terminal)
// with talker "GN", GGA every second, VTG every 5 s and ZDA, while the
// second output is changed elsewhere to GLL on serial port 2 (a second
// pseudo-terminal); with the rover's recording replayed, pynmea2 reads both
// ports. The sentences are counted by the receiver's own clock, as its ZDA
// sentences tell it, never by the test's.
#include "GBL_ConfNmeaMessages.h"
#include "GBL_ConfNmeaOutput.h"
#include "GblScreenValues.h"
#include "GblSurveyScreen.h"
#include "RoverReplayFixture.h"

#include "Owi/Nmea/tests/OWI_NMEA_MsgTestSupport.h"
#include "Qcf/QCF_NmeaOutConfig.h"
#include "appframe/ABL_FactoryContainer.h"
#include "os/FixedText.h"
#include "uikit/GUI_AppMgnt.h"
#include "uikit/GUI_Desktop.h"
#include "uikit/GUI_Keys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <ctime>
#include <string>
#include <vector>

namespace GblNmeaOutputEndToEndTests {

using OWI::NMEA::TEST::ParsedT;

// The port the second output is changed to.
constexpr unsigned char SECOND_PORT = 2;
// The list's rows by message type; VTG and ZDA are its last two rows.
constexpr long ROW_VTG = 12;
constexpr long ROW_ZDA = 13;
// How much of the receiver's clock the sentences are counted over.
constexpr long COUNTED_SECONDS = 12;

// One sentence from the port: its talker and what pynmea2 made of it.
struct SentenceT {
    std::string talker;
    ParsedT parsed;
};

// The UTC second of a time of day "hhmmss.ss" on a date (seconds since 1970).
long long utcSecond(const std::string& hhmmss, const std::string& day, const std::string& month,
                    const std::string& year)
{
    std::tm tm{};
    tm.tm_hour = std::stoi(hhmmss.substr(0, 2));
    tm.tm_min = std::stoi(hhmmss.substr(2, 2));
    tm.tm_sec = std::stoi(hhmmss.substr(4, 2));
    tm.tm_mday = std::stoi(day);
    tm.tm_mon = std::stoi(month) - 1;
    tm.tm_year = std::stoi(year) - 1900;
    return static_cast<long long>(timegm(&tm));
}

// The second a ZDA tells, as pynmea2 read it.
long long zdaSecond(const ParsedT& zda)
{
    return utcSecond(zda.at("timestamp"), zda.at("day"), zda.at("month"), zda.at("year"));
}

// Whether a sentence as it stands is of `type` ("GGA", ...).
bool isOfType(const std::string& line, const char* type)
{
    return line.size() > 7 && line.compare(3, 3, type) == 0 && line[6] == ',';
}

// The comma-separated fields of a sentence as it stands (the checksum left
// on the last one); field 0 is the address.
std::vector<std::string> rawFields(const std::string& line)
{
    std::vector<std::string> fields;
    std::size_t at = 0;
    for (std::size_t comma; (comma = line.find(',', at)) != std::string::npos; at = comma + 1) {
        fields.push_back(line.substr(at, comma - at));
    }
    fields.push_back(line.substr(at));
    return fields;
}

class NmeaOutputEndToEndTest : public GBL::TEST::RoverReplayTest, protected ScreenTest::Keys {
protected:
    void SetUp() override
    {
        // A set-up instrument (not a production sensor) serves its ports.
        BSS::HAL::setSensorTypeForSimulation(RTK_ROVER_SENSOR);
        BSS::HAL::ExtRS232PortC::setDevicePath(SECOND_PORT, m_secondPty.slaveName());
        RoverReplayTest::SetUp();
    }
    void TearDown() override
    {
        GUI::AppMgntC::Instance()->DestroyAll();
        RoverReplayTest::TearDown();
        BSS::HAL::ExtRS232PortC::setDevicePath(SECOND_PORT, "");
        BSS::HAL::setSensorTypeForSimulation(0);
    }

    static std::string Dump() { return GUI::DesktopC::Instance()->GetScreenText().Dump(); }
    static QCF::NmeaOutConfigC Stored()
    {
        QCF::NmeaOutConfigC item;
        EXPECT_EQ(CPI::RC_OK, item.get());
        return item;
    }
    // Selects row `type` of the message list with the cursor keys.
    static bool SelectRow(long type)
    {
        auto* list = dynamic_cast<GBL::ConfigNmeaMessagesDlgC*>(GBL::TEST::ShownPage());
        for (int i = 0; list != nullptr && i < 12 && list->GetSelectedMessage() != type; ++i) {
            Press({GUI::KEY_CURSOR_DOWN});
        }
        return list != nullptr && list->GetSelectedMessage() == type;
    }

    // Reads the port until `done` holds for the whole lines read so far.
    bool ReadUntil(const std::function<bool(const std::vector<std::string>&)>& done)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        while (!done(m_lines)) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            const std::vector<std::uint8_t> bytes = m_pty.read(4096, 200);
            m_pending.append(bytes.begin(), bytes.end());
            for (std::size_t end; (end = m_pending.find("\r\n")) != std::string::npos;) {
                if (end > 0) {
                    m_lines.push_back(m_pending.substr(0, end));
                }
                m_pending.erase(0, end + 2);
            }
        }
        return true;
    }
    // The lines read, each as pynmea2 reads it, with its talker.
    std::vector<SentenceT> ParsedLines() const
    {
        std::string text;
        for (const std::string& line : m_lines) {
            text += line + "\r\n";
        }
        const std::vector<ParsedT> parsed = OWI::NMEA::TEST::parseIndependently(text);
        std::vector<SentenceT> sentences;
        EXPECT_EQ(parsed.size(), m_lines.size());
        for (std::size_t i = 0; i < parsed.size() && i < m_lines.size(); ++i) {
            sentences.push_back({m_lines[i].substr(1, 2), parsed[i]});
        }
        return sentences;
    }

    TestSupport::PtyPair m_secondPty;
    std::vector<std::string> m_lines;
    std::string m_pending;
};

TEST_F(NmeaOutputEndToEndTest, TheFirstOutputSetOnThePageSendsItsSentencesAtTheirRates)
{
    // Command 804: output on, port 1, talker "GN"; the list: GGA on, VTG on
    // at 5 s, ZDA on; CONT, CONT, CONT.
    ASSERT_TRUE(ABL::CommandFactoryContainerC::Instance()->ExecuteCommand(804));
    GUI::PresentationLoopC::ProcessPending();
    ASSERT_NE(dynamic_cast<GBL::ConfigNmeaOutputDlgC*>(GBL::TEST::ShownPage()), nullptr);
    // Meanwhile the second output is changed elsewhere.
    {
        QCF::NmeaOutConfigC changed = Stored();
        QCF::NmeaOutConfigItemC second;
        second.setActive(true);
        second.setPort(SECOND_PORT);
        OS::copyText(second.m_acTalker, "GL");
        second.m_aMessageCfg[4].use = true; // GLL
        changed.m_vecItems.resize(2);
        changed.m_vecItems[1] = second;
        ASSERT_EQ(CPI::RC_OK, changed.activate(true));
    }
    ASSERT_TRUE(GBL::TEST::StepTo("NMEA out", "Yes")) << Dump();
    Press({GUI::KEY_CURSOR_DOWN});
    ASSERT_TRUE(GBL::TEST::StepTo("Port", "1")) << Dump();
    ASSERT_TRUE(GBL::TEST::FocusDownTo(GBL::ConfigNmeaOutputDlgC::LINE_TALKER));
    Type("GN");
    Press({GUI::KEY_ENTER, GUI::KEY_F2});
    ASSERT_NE(dynamic_cast<GBL::ConfigNmeaMessagesDlgC*>(GBL::TEST::ShownPage()), nullptr) << "the message list";
    Press({GUI::KEY_F5}); // GGA, the first row
    ASSERT_TRUE(SelectRow(ROW_VTG));
    Press({GUI::KEY_F5, GUI::KEY_F3});
    ASSERT_TRUE(GBL::TEST::FocusDownTo(GBL::ConfigNmeaMsgSendDlgC::LINE_RATE));
    ASSERT_TRUE(GBL::TEST::StepTo("Rate", "5s")) << Dump();
    Press({GUI::KEY_F1});
    ASSERT_TRUE(SelectRow(ROW_ZDA));
    Press({GUI::KEY_F5, GUI::KEY_F1});
    EXPECT_EQ(GBL::TEST::ValueOf("Messages"), "GGA,VTG,ZDA");
    Press({GUI::KEY_F1});
    ASSERT_EQ(GUI::AppMgntC::Instance()->GetActiveApp(), nullptr) << "CONT stored and closed";

    const QCF::NmeaOutConfigC stored = Stored();
    ASSERT_EQ(stored.m_vecItems.size(), 2u);
    const QCF::NmeaOutConfigItemC& first = stored.m_vecItems[0];
    EXPECT_TRUE(first.isActive());
    EXPECT_EQ(first.getPort(), GBL::TEST::LINK_PORT);
    EXPECT_STREQ(first.m_acTalker, "GN");
    EXPECT_EQ(first.m_aMessageCfg[0].rate, 1000u);
    EXPECT_EQ(first.m_aMessageCfg[10].rate, 5000u);
    const QCF::NmeaOutConfigItemC& second = stored.m_vecItems[1];
    EXPECT_TRUE(second.isActive()) << "the second output as changed meanwhile";
    EXPECT_EQ(second.getPort(), SECOND_PORT);
    EXPECT_STREQ(second.m_acTalker, "GL");
    EXPECT_TRUE(second.m_aMessageCfg[4].use);

    // The recording replayed: the receiver's clock goes back to the
    // recording's time, and the output goes on from there; the last epoch's
    // position is the one the GGA sentences carry from then on.
    ASSERT_TRUE(startOrbits());
    constexpr std::size_t EPOCHS = 3;
    for (std::size_t k = 0; k < EPOCHS; ++k) {
        ASSERT_TRUE(replayUpTo(k)) << "epoch " << k;
    }
    const std::string lastEpoch = QMN::TEST::utcHhmmss(m_rover.epochs.at(EPOCHS - 1).time);
    // Counting starts at the first ZDA after a GGA of the last epoch: the
    // clock has made its last jump with the replay.
    const auto isGgaOfLastEpoch = [&](const std::string& line) {
        return isOfType(line, "GGA") && line.compare(7, lastEpoch.size(), lastEpoch) == 0;
    };
    const auto countedFrom = [&](const std::vector<std::string>& lines) {
        bool lastGga = false;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            lastGga = lastGga || isGgaOfLastEpoch(lines[i]);
            if (lastGga && isOfType(lines[i], "ZDA")) {
                return i;
            }
        }
        return lines.size();
    };
    const auto rawZdaSecond = [](const std::string& line) {
        const std::vector<std::string> f = rawFields(line);
        return f.size() > 4 ? utcSecond(f[1], f[2], f[3], f[4]) : 0;
    };
    const bool counted = ReadUntil([&](const std::vector<std::string>& lines) {
        const std::size_t from = countedFrom(lines);
        for (std::size_t i = lines.size(); i-- > from + 1;) {
            if (isOfType(lines[i], "ZDA")) {
                return rawZdaSecond(lines[i]) - rawZdaSecond(lines[from]) >= COUNTED_SECONDS;
            }
        }
        return false;
    });
    ASSERT_TRUE(counted) << "the port did not carry " << COUNTED_SECONDS << " s of sentences after epoch "
                         << lastEpoch << "; read " << m_lines.size() << " lines";
    const std::vector<SentenceT> sentences = ParsedLines();
    ASSERT_EQ(sentences.size(), m_lines.size());

    // Every sentence: pynmea2's own class, checksum checked, talker "GN",
    // and only the three chosen.
    for (const SentenceT& s : sentences) {
        ASSERT_EQ(s.parsed.status, "ok") << s.parsed.type;
        EXPECT_EQ(s.talker, "GN") << s.parsed.type;
        EXPECT_TRUE(s.parsed.type == "GGA" || s.parsed.type == "VTG" || s.parsed.type == "ZDA") << s.parsed.type;
    }
    // From the first counted ZDA to the last: the ZDA tells the receiver's
    // second of each pass over the output's timer. A message is sent once
    // when it falls due and then falls due at the next multiple of its
    // rate after the clock, so however late the port's task runs: at most
    // one GGA and one ZDA a second, one VTG in 5 s; and a ZDA never goes
    // out without a GGA since the one before, both due every second.
    const std::size_t from = countedFrom(m_lines);
    std::size_t to = sentences.size();
    while (sentences[to - 1].parsed.type != "ZDA") {
        --to;
    }
    const long long firstSecond = zdaSecond(sentences[from].parsed);
    const long long lastSecond = zdaSecond(sentences[to - 1].parsed);
    int ggas = 0;
    int vtgs = 0;
    int zdas = 0;
    long long previous = firstSecond;
    int ggasSinceZda = 0;
    for (std::size_t i = from + 1; i < to; ++i) {
        const ParsedT& p = sentences[i].parsed;
        if (p.type == "GGA") {
            ++ggas;
            ++ggasSinceZda;
            EXPECT_EQ(p.at("timestamp").substr(0, 6), lastEpoch) << "the replay's last position";
            EXPECT_NE(p.at("gps_qual"), "0") << "a position";
        } else if (p.type == "VTG") {
            ++vtgs;
        } else if (p.type == "ZDA") {
            ++zdas;
            const long long second = zdaSecond(p);
            EXPECT_GT(second, previous) << "one ZDA a second";
            EXPECT_GT(ggasSinceZda, 0) << "a GGA with the ZDA at " << p.at("timestamp");
            previous = second;
            ggasSinceZda = 0;
        }
    }
    const long long seconds = lastSecond - firstSecond;
    ASSERT_GE(seconds, COUNTED_SECONDS);
    EXPECT_LE(ggas, seconds + 1) << "at most one GGA a second";
    EXPECT_GE(ggas, zdas);
    EXPECT_GE(vtgs, 1);
    EXPECT_LE(vtgs, lastSecond / 5 - firstSecond / 5 + 1) << "at most one VTG in 5 s";
    std::printf("%lld s of the receiver's clock: %d GGA, %d VTG, %d ZDA\n", seconds, ggas, vtgs, zdas);

    // The second output goes on as it was changed: GLL with talker "GL"
    // on its own port.
    std::string other;
    ASSERT_TRUE(TestSupport::eventually([&] {
        const std::vector<std::uint8_t> bytes = m_secondPty.read(4096, 200);
        other.append(bytes.begin(), bytes.end());
        const std::size_t at = other.find("$GLGLL,");
        return at != std::string::npos && other.find("\r\n", at) != std::string::npos;
    })) << "no GLL on the second output's port: " << other;
    const std::size_t start = other.find("$GLGLL,");
    const std::vector<ParsedT> gll =
        OWI::NMEA::TEST::parseIndependently(other.substr(start, other.find("\r\n", start) + 2 - start));
    ASSERT_EQ(gll.size(), 1u);
    EXPECT_EQ(gll[0].status, "ok");
    EXPECT_EQ(gll[0].type, "GLL");
}

} // namespace GblNmeaOutputEndToEndTests
