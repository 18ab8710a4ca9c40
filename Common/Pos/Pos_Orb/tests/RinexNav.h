/*
 * Turns the text of a navigation file into POS_SAT_EPHEMERIS records, one per eight-line block and
 * in file order. readRinexNav skips the header, has rinexField cut each number out by column, and
 * copies the values by position into the record. secondsOfWeek converts the calendar epoch of the
 * block into toc, while toe is read directly as a number. Nothing is filtered: repeated and
 * unhealthy entries of a satellite are returned too.
 */
#pragma once
// Reads the ephemerides of a RINEX 2 GPS navigation file into engine records.
#include "Pos/Pos_Ctl/POS_Records.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace PosTest {

// Fields are 19 characters wide and may write the exponent with D, which strtod does not read, so
// it becomes E first. A blank field, or a line that ends before the field, gives 0.0.
inline double rinexField(const std::string& line, size_t start)
{
    std::string field = line.size() > start ? line.substr(start, 19) : std::string();
    for (char& c : field) {
        if (c == 'D' || c == 'd') {
            c = 'E';
        }
    }
    return std::strtod(field.c_str(), nullptr);
}

// Seconds of the GPS week of a calendar epoch (years 1980 to 2079).
inline uint32_t secondsOfWeek(int yy, int month, int day, int hour, int minute, double second)
{
    const int year = yy < 80 ? 2000 + yy : 1900 + yy;
    // Days from 1970-01-01 (civil calendar), then from the GPS epoch (a Sunday).
    const int y = month <= 2 ? year - 1 : year;
    const int era = y / 400;
    const int yoe = y - era * 400;
    // The year is counted from March, so that a leap day comes last. For 2 April 2005 doy is 32,
    // doe 1858 and days 9218; 9218 % 7 is 6, a Saturday.
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const long days = era * 146097L + doe - 719468L - 3657L;
    return static_cast<uint32_t>((days % 7) * 86400 + hour * 3600 + minute * 60 + static_cast<int>(second));
}

inline std::vector<POS_SAT_EPHEMERIS> readRinexNav(const std::string& path)
{
    std::vector<POS_SAT_EPHEMERIS> result;
    std::ifstream in(path);
    std::string line;
    // A file that cannot be opened, or that has no header end, leaves nothing to read and gives an
    // empty result.
    while (std::getline(in, line) && line.find("END OF HEADER") == std::string::npos) {
    }
    std::string block[8];
    while (std::getline(in, block[0])) {
        for (int i = 1; i < 8; ++i) {
            std::getline(in, block[i]);
        }
        double v[32] = {};
        int n = 0;
        for (int k = 0; k < 3; ++k) {
            v[n++] = rinexField(block[0], 22 + 19 * k);
        }
        for (int i = 1; i < 8; ++i) {
            for (int k = 0; k < 4; ++k) {
                v[n++] = rinexField(block[i], 3 + 19 * k);
            }
        }
        POS_SAT_EPHEMERIS e{};
        e.prn = static_cast<uint8_t>(std::atoi(block[0].substr(0, 2).c_str()));
        e.valid = 1;
        e.af0 = static_cast<float>(v[0]);
        e.af1 = static_cast<float>(v[1]);
        e.af2 = static_cast<float>(v[2]);
        e.iode = static_cast<int16_t>(v[3]);
        e.crs = static_cast<float>(v[4]);
        e.delta_n = static_cast<float>(v[5]);
        e.m0 = v[6];
        e.cuc = static_cast<float>(v[7]);
        e.e = v[8];
        e.cus = static_cast<float>(v[9]);
        e.sqrt_a = v[10];
        e.toe = static_cast<uint32_t>(v[11]);
        e.cic = static_cast<float>(v[12]);
        e.omega0 = v[13];
        e.cis = static_cast<float>(v[14]);
        e.i0 = v[15];
        e.crc = static_cast<float>(v[16]);
        e.omega = v[17];
        e.omega_dot = static_cast<float>(v[18]);
        e.idot = static_cast<float>(v[19]);
        e.week = static_cast<uint16_t>(v[21]);
        e.health = static_cast<int16_t>(v[24]);
        e.tgd = static_cast<float>(v[25]);
        e.iodc = static_cast<uint16_t>(v[26]);
        int yy = 0, month = 0, day = 0, hour = 0, minute = 0;
        double second = 0.0;
        std::sscanf(block[0].c_str() + 2, "%d %d %d %d %d %lf", &yy, &month, &day, &hour, &minute, &second);
        e.toc = secondsOfWeek(yy, month, day, hour, minute, second);
        result.push_back(e);
    }
    return result;
}

} // namespace PosTest
