#pragma once
// The independent side of the tests of the sun's azimuth: astropy's sun
// (sun_azimuth.py beside this file, run with /usr/bin/python3 and
// python3-astropy) at the two moments that bracket a call reading the
// computer's clock, and GeographicLib's TransverseMercatorProj
// (geographiclib-tools) for the meridian convergence that turns a true
// azimuth into a grid azimuth. Both run as child processes.
#include "TestSupport.h"

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace MatTest {

// Seconds of UTC since 1970 just before and just after a call.
struct ClockBracketT {
    double first = 0.0;
    double last = 0.0;
};

inline double utcSecondsNow()
{
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Brackets `call`. The sun's azimuth reads the clock in whole seconds, so
// the first moment is taken down to its second.
template <class CallT> ClockBracketT aroundCall(CallT&& call)
{
    ClockBracketT bracket;
    bracket.first = std::floor(utcSecondsNow());
    call();
    bracket.last = utcSecondsNow();
    return bracket;
}

// A place (WGS84 degrees) and the moments to ask the ephemeris for.
struct SunQueryT {
    double latDeg = 0.0;
    double lonDeg = 0.0;
    ClockBracketT moments;
};

// The sun's true azimuth (degrees) at the first and the last moment, and
// its elevation (degrees) at the first.
struct SunAzimuthsT {
    double first = 0.0;
    double last = 0.0;
    double elevation = 0.0;
};

// astropy's azimuths for every query, in order; empty when the peer did not
// run (the reason in `failure`).
inline std::vector<SunAzimuthsT> astropySunAzimuths(const std::vector<SunQueryT>& queries, std::string& failure)
{
    TestSupport::TempDir dir("mat-sun");
    const std::filesystem::path input = dir / "queries.txt";
    {
        std::ofstream file(input);
        file.precision(17);
        for (const SunQueryT& q : queries) {
            file << q.latDeg << ' ' << q.lonDeg << ' ' << q.moments.first << ' ' << q.moments.last << '\n';
        }
    }
    std::string output;
    std::vector<SunAzimuthsT> azimuths;
    if (!TestSupport::peerOutput({"/usr/bin/python3", TestSupport::sourcePath("Platform/mathkit/tests/sun_azimuth.py").string(),
                     input.string()},
                    output)) {
        failure = "python3 with astropy (python3-astropy) is needed: " + output;
        return azimuths;
    }
    std::istringstream lines(output);
    SunAzimuthsT a;
    while (lines >> a.first >> a.last >> a.elevation) {
        azimuths.push_back(a);
    }
    if (azimuths.size() != queries.size()) {
        failure = "the ephemeris answered " + std::to_string(azimuths.size()) + " of " +
                  std::to_string(queries.size()) + " lines: " + output;
        azimuths.clear();
    }
    return azimuths;
}

// The meridian convergence (degrees, grid north clockwise from true north)
// that `command` (TransverseMercatorProj and its options, separated by
// blanks) prints third for the input line `input`; NaN when it did not run.
inline double geographicLibConvergence(const std::string& command, const std::string& input)
{
    std::vector<std::string> args;
    std::istringstream words(command);
    for (std::string word; words >> word;) {
        args.push_back(word);
    }
    args.insert(args.end(), {"-p", "10", "--input-string", input});
    std::string output;
    if (!TestSupport::peerOutput(args, output)) {
        return std::nan("");
    }
    std::istringstream fields(output);
    double first = 0.0, second = 0.0, gamma = std::nan("");
    fields >> first >> second >> gamma;
    return gamma;
}

// How far (degrees) `azimuthDeg` lies outside the arc the sun went along
// from `azimuths.first` to `azimuths.last` (the shorter way round); 0
// inside it.
inline double outsideBracketDeg(double azimuthDeg, const SunAzimuthsT& azimuths)
{
    const double span = std::remainder(azimuths.last - azimuths.first, 360.0);
    const double offset = std::remainder(azimuthDeg - azimuths.first, 360.0);
    const double low = std::min(0.0, span), high = std::max(0.0, span);
    return offset < low ? low - offset : (offset > high ? offset - high : 0.0);
}

// The same as an angle on the sky at the sun's elevation: an azimuth is
// the less certain the higher the sun stands. A sun's place within
// `SUN_ON_THE_SKY_DEG` is the accuracy of the low-precision solar theory
// (0.01 degree) with room for the UT1 it does without.
inline constexpr double SUN_ON_THE_SKY_DEG = 0.02;
inline double outsideBracketOnTheSkyDeg(double azimuthDeg, const SunAzimuthsT& azimuths)
{
    return outsideBracketDeg(azimuthDeg, azimuths) * std::cos(azimuths.elevation * std::numbers::pi / 180.0);
}

} // namespace MatTest
