// Distances as text: the station format rounds the whole value before it
// splits it into thousands and the rest.
#include "uikit/GUI_Config.h"
#include "uikit/GUI_EditCtrl.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using GUI::ConfigC;
using GUI::EditDistanceCtrlC;

std::string stationAscii(const StringC& text)
{
    std::string ascii;
    for (const char16_t c : text.View()) {
        ascii.push_back(static_cast<char>(c));
    }
    return ascii;
}

TEST(EditDistanceStation, RoundsBeforeSplittingLikePython)
{
    // Expected texts from Python's decimal module, which rounds the double's
    // exact value half to even as the C library's formatting does:
    //   q = Decimal(v).quantize(Decimal(1).scaleb(-d), rounding=ROUND_HALF_EVEN)
    //   th, rest = divmod(abs(q), 1000)
    //   ('-' if q < 0 else '') + str(int(th)).zfill(digits) + '+'
    //       + format(rest, '0%d.%df' % (d + 4 if d > 0 else 3, d))
    struct CaseT {
        double metres;
        long decimals;
        long format;
        const char* text;
    };
    const CaseT cases[] = {
        {1999.9996, 3, EditDistanceCtrlC::DF_Station1, "2+000.000"},
        {-0.0001, 3, EditDistanceCtrlC::DF_Station1, "0+000.000"},
        {999.9995, 3, EditDistanceCtrlC::DF_Station1, "1+000.000"},
        {999.9994999, 3, EditDistanceCtrlC::DF_Station1, "0+999.999"},
        {0.0005, 3, EditDistanceCtrlC::DF_Station1, "0+000.001"},
        {1000.0005, 3, EditDistanceCtrlC::DF_Station2, "01+000.000"},
        {-999.99951, 3, EditDistanceCtrlC::DF_Station1, "-1+000.000"},
        {-1234.5678, 3, EditDistanceCtrlC::DF_Station3, "-001+234.568"},
        {12345.678, 2, EditDistanceCtrlC::DF_Station1, "12+345.68"},
        {999.5, 0, EditDistanceCtrlC::DF_Station1, "1+000"},
        {999.4, 0, EditDistanceCtrlC::DF_Station2, "00+999"},
        {0.0, 3, EditDistanceCtrlC::DF_Station3, "000+000.000"},
        {-0.0, 3, EditDistanceCtrlC::DF_Station1, "0+000.000"},
        {2500.125, 2, EditDistanceCtrlC::DF_Station1, "2+500.12"},
        {999999.99996, 4, EditDistanceCtrlC::DF_Station1, "1000+000.0000"},
        {7.25, 1, EditDistanceCtrlC::DF_Station3, "000+007.2"},
        {-1999.99999, 3, EditDistanceCtrlC::DF_Station2, "-02+000.000"},
    };
    const long unit = ConfigC::GetUnitDistance();
    const long decimals = ConfigC::GetDecimalPlacesDistance();
    ConfigC::SetUnitDistance(0);
    for (const CaseT& c : cases) {
        ConfigC::SetDecimalPlacesDistance(c.decimals);
        EXPECT_EQ(c.text, stationAscii(EditDistanceCtrlC::Value2String(c.metres, false, c.format)))
            << c.metres << " with " << c.decimals << " decimals";
    }
    ConfigC::SetUnitDistance(unit);
    ConfigC::SetDecimalPlacesDistance(decimals);
}

} // namespace
