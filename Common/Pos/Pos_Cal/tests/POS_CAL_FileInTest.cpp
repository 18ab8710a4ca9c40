/*
 * Checks how lines of the engine's settings text end up in EngineSettingsT. readLines turns a
 * string into an in-memory stream, lets a new CFileIn parse it over a copy of the given start
 * settings and returns the result, so the cases do not influence each other. A table covers single
 * keys one line at a time; further tests cover counted lists and lines longer than one read. Some
 * start values deliberately differ from what a line would set, which tells an ignored line from an
 * applied one.
 */
#include "Pos/Pos_Cal/CFileIn.h"
#include "Pos/Pos_Cal/CProcControl.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

// The text is taken by value because the stream reads straight from its buffer, which must live
// until fclose. If the stream cannot be opened, the test fails and the start settings come back
// unchanged.
EngineSettingsT readLines(std::string text, const EngineSettingsT& start)
{
    EngineSettingsT settings = start;
    std::FILE* file = ::fmemopen(text.data(), text.size(), "r");
    EXPECT_NE(file, nullptr);
    if (file == nullptr) {
        return settings;
    }
    CFileIn parser;
    EXPECT_EQ(parser.ReadSettingsFile(file, &settings), 0);
    std::fclose(file);
    return settings;
}

// One settings line and the condition the parsed settings must meet.
struct LineCase {
    const char* line;
    std::function<bool(const EngineSettingsT&)> holds;
};

} // namespace

TEST(EngineDebugFile, KeysSetTheirSettings)
{
    EngineSettingsT start{};
    // Nonzero start values separate "left alone" from "set to zero": the degree "zero" keeps 9 and
    // an unsupported troposphere name keeps 4.
    start.m_sClockModel = 9;
    // The high half must survive: the value 1 changes the low part only and gives 0x00030001.
    start.m_lFloatOnly = 0x00030000;
    start.m_lFrequencyUsed = 7;
    start.m_lIonoDegree = 9;
    start.m_meteo.lModel = 4;
    start.m_lPhaseCheck = 7;
    // Spelling matters differently by key: "use code l1" matches in any case and after leading
    // blanks, "variance code" is ignored after leading blanks or with a blank before the colon of
    // L1P. Some values are converted on the way in: a static limit of 3 is stored as its square 9,
    // a clock walk variance of 0 is raised to 1e-6, and the msg59 factor is held between 0.3 and
    // 1.0, so 2 becomes 1.0 and 0.1 becomes 0.3.
    const LineCase cases[] = {
        {"Use Code L1 : Yes", [](const EngineSettingsT& s) { return s.m_abUseCode[0] == 1 && s.m_abUseCodeAlso[0] == 1; }},
        {"use code l1 : maybe", [](const EngineSettingsT& s) { return s.m_abUseCode[0] == 0; }},
        {"  use code l1 : yes", [](const EngineSettingsT& s) { return s.m_abUseCode[0] == 1; }},
        {"  variance code l1 : 1", [](const EngineSettingsT& s) { return s.m_adCodeVar[0] == 0.0 && !s.m_bVariancesSet; }},
        {"variance code L1P: 0.09", [](const EngineSettingsT& s) { return s.m_adCodeVar[2] == 0.09 && s.m_bVariancesSet; }},
        {"variance code L1P : 0.09", [](const EngineSettingsT& s) { return s.m_adCodeVar[2] == 0.0; }},
        {"# use code l1 : yes", [](const EngineSettingsT& s) { return s.m_abUseCode[0] == 0; }},
        {"static update limit : 3", [](const EngineSettingsT& s) { return s.m_dStaticLimitSq == 9.0; }},
        {"clock walk variance : 0", [](const EngineSettingsT& s) { return s.m_dClockWalkVar == 1e-6; }},
        {"clock modelling : one clock", [](const EngineSettingsT& s) { return s.m_sClockModel == 1; }},
        {"iono scale factor msg59 : 2", [](const EngineSettingsT& s) { return s.m_dIonoScale59 == 1.0 && s.m_bIonoScale59Set; }},
        {"iono scale factor msg59 : 0.1", [](const EngineSettingsT& s) { return s.m_dIonoScale59 == 0.3 && s.m_bIonoScale59Set; }},
        {"frequence used : 5", [](const EngineSettingsT& s) { return s.m_lFrequencyUsed == 1; }},
        {"frequence used : 6", [](const EngineSettingsT& s) { return s.m_lFrequencyUsed == 7; }},
        {"ionospheric degree : low", [](const EngineSettingsT& s) { return s.m_lIonoDegree == 1 && s.m_lIonoEstimation == 1; }},
        {"ionospheric degree : zero", [](const EngineSettingsT& s) { return s.m_lIonoDegree == 9 && s.m_lIonoEstimation == 0; }},
        {"tropospheric modeling : modified", [](const EngineSettingsT& s) { return s.m_meteo.lModel == 0; }},
        {"tropospheric modelling : saastamoinen", [](const EngineSettingsT& s) { return s.m_meteo.lModel == 2; }},
        // no supported model behind the name: the model in use stays
        {"tropospheric modelling : hopfield", [](const EngineSettingsT& s) { return s.m_meteo.lModel == 4; }},
        {"phase check         : flag only", [](const EngineSettingsT& s) { return s.m_lPhaseCheck == 1; }},
        {"phase check         : phase check", [](const EngineSettingsT& s) { return s.m_lPhaseCheck == 2; }},
        {"phase check         : none", [](const EngineSettingsT& s) { return s.m_lPhaseCheck == 0; }},
        {"position output absolute : yes", [](const EngineSettingsT& s) { return s.m_bAbsolutePosOutput == 0; }},
        {"position output absolut : yes", [](const EngineSettingsT& s) { return s.m_bAbsolutePosOutput == 1; }},
        {"float amb only solutions : 1", [](const EngineSettingsT& s) { return s.m_lFloatOnly == 0x00030001; }},
        {"search combination : one", [](const EngineSettingsT& s) { return s.m_lSearchCombination == 2; }},
        {"weight model : equal", [](const EngineSettingsT& s) { return s.m_lWeightModel == 3; }},
        {"cs scanning : repair", [](const EngineSettingsT& s) { return s.m_lSlipScan == 1; }},
        {"ambiguity search wave length : half", [](const EngineSettingsT& s) { return s.m_bHalfWave == 1; }},
        {"min val alpha : 0.01", [](const EngineSettingsT& s) { return s.m_dMinAlpha == 0.01; }},
        {"reset mode : partial", [](const EngineSettingsT& s) { return s.m_lResetMode == 2; }},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_TRUE(c.holds(readLines(std::string(c.line) + "\n", start)));
    }
}

TEST(EngineDebugFile, SmoothingListsStayInsideTheirTables)
{
    EngineSettingsT start{};
    // The first number is the count and the values follow, so "3 0.5 1.0 2.0" fills entries 0 to
    // 2.
    EngineSettingsT s = readLines("smoothing scales\t: 3 0.5 1.0 2.0\nsmoothing class : 3 1 2 3\n", start);
    EXPECT_EQ(s.m_sSmoothScales, 3);
    EXPECT_EQ(s.m_adSmoothScale[2], 2.0);
    EXPECT_EQ(s.m_adSmoothClass[1], 2.0);

    // The count promises three values but two follow. Those read stay in the table, while a count
    // of 0 switches the list off.
    s = readLines("smoothing scales : 3 0.5 1.0\n", start); // two values only
    EXPECT_EQ(s.m_sSmoothScales, 0);
    EXPECT_EQ(s.m_adSmoothScale[1], 1.0);

    // Both lists share m_sSmoothScales, so a class count of 0 also drops the four scales assumed
    // here.
    start.m_sSmoothScales = 4;
    s = readLines("smoothing class : 0\n", start);
    EXPECT_EQ(s.m_sSmoothScales, 0);

    // more values than the tables hold: refused, the list switched off
    std::string longList = "smoothing scales : 12";
    for (int i = 0; i < 12; ++i) {
        longList += " 1.5";
    }
    // A value no line contains. The start settings still carry a count of 4, so the 0 below shows
    // that a refused list is actively switched off.
    start.m_adSmoothClass[0] = -7.0;
    s = readLines(longList + "\n", start);
    EXPECT_EQ(s.m_sSmoothScales, 0);
    EXPECT_EQ(s.m_adSmoothScale[0], 0.0);
    EXPECT_EQ(s.m_adSmoothClass[0], -7.0); // the neighbouring table is intact
    // Eleven values are refused before the first is stored; otherwise entry 0 would read 1 and not
    // -7.
    s = readLines("smoothing class : 11 1 2 3 4 5 6 7 8 9 10 11\n", start);
    EXPECT_EQ(s.m_sSmoothScales, 0);
    EXPECT_EQ(s.m_adSmoothClass[0], -7.0);
}

TEST(EngineDebugFile, LongLinesArriveInPieces)
{
    // 118 characters of padding, then a key that starts the next piece
    const std::string line = std::string(118, 'x') + "min val alpha : 0.05\n";
    EngineSettingsT start{};
    // The key is found because the padding fills exactly one piece and the remainder is parsed
    // like a line of its own. The short line after it shows that reading is back in step with the
    // line ends.
    EngineSettingsT s = readLines(line + "apriori limit : 2.5\n", start);
    EXPECT_EQ(s.m_dMinAlpha, 0.05);
    EXPECT_EQ(s.m_dAprioriLimit, 2.5);
}
