#pragma once
// A small reader of RINEX 2.10 GPS observation files (L1, C1, L2, P2) that
// turns each epoch into the POS_OBSERVATION the measurement engine would
// hand over: one L1 C/A and one L2 channel per satellite.
#include "Pos/Pos_Ctl/POS_Records.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace PosTest {

struct RinexObsFile {
    double approxXyz[3] = {};
    std::vector<POS_OBSERVATION> epochs;
};

inline double rinexValue(const std::string& line, size_t start, bool* present)
{
    *present = false;
    if (line.size() <= start) {
        return 0.0;
    }
    const std::string field = line.substr(start, 14);
    if (field.find_first_not_of(' ') == std::string::npos) {
        return 0.0;
    }
    *present = true;
    return std::stod(field);
}

inline RinexObsFile readRinexObs(const std::string& path, uint32_t stationId, size_t maxEpochs)
{
    RinexObsFile out;
    std::ifstream in(path);
    std::string line;
    std::vector<std::string> types;
    while (std::getline(in, line) && line.find("END OF HEADER") == std::string::npos) {
        if (line.find("APPROX POSITION XYZ") != std::string::npos) {
            for (int i = 0; i < 3; ++i) {
                out.approxXyz[i] = std::stod(line.substr(i * 14, 14));
            }
        } else if (line.find("# / TYPES OF OBSERV") != std::string::npos) {
            const int n = std::stoi(line.substr(0, 6));
            for (int i = 0; i < n && i < 9; ++i) {
                types.push_back(line.substr(10 + 6 * i, 2));
            }
        }
    }
    std::map<int, uint32_t> lockEpochs;
    while (out.epochs.size() < maxEpochs && std::getline(in, line)) {
        if (line.size() < 32) {
            continue;
        }
        const int flag = std::stoi(line.substr(28, 1));
        const int count = std::stoi(line.substr(29, 3));
        if (flag > 1) {
            // An event record: `count` header or comment lines follow.
            for (int i = 0; i < count && std::getline(in, line); ++i) {
            }
            continue;
        }
        const int yy = std::stoi(line.substr(1, 2)), mo = std::stoi(line.substr(4, 2)), dd = std::stoi(line.substr(7, 2));
        const int hh = std::stoi(line.substr(10, 2)), mi = std::stoi(line.substr(13, 2));
        const double ss = std::stod(line.substr(15, 11));
        std::string sats = line.substr(32);
        while (static_cast<int>(sats.size()) < 3 * count && std::getline(in, line)) {
            sats += line.substr(32);
        }
        // Days since 1980-01-06 by the civil calendar.
        const int year = 2000 + yy;
        const int a = (14 - mo) / 12, y = year + 4800 - a, m = mo + 12 * a - 3;
        const long jdn = dd + (153 * m + 2) / 5 + 365L * y + y / 4 - y / 100 + y / 400 - 32045;
        const long days = jdn - 2444245;
        const int64_t ms = static_cast<int64_t>(std::llround(((days * 24.0 + hh) * 60.0 + mi) * 60000.0 + ss * 1000.0));
        POS_OBSERVATION o{};
        o.time = POS_GPS_TIME::fromTotalMs(ms);
        o.aux_time = o.time;
        o.station_id = stationId;
        o.clk_offs = POS_CLK_OFFS_NA;
        o.status = stationId != 0 ? 0x02 : 0x00;
        int channel = 0;
        const int lines = (static_cast<int>(types.size()) + 4) / 5;
        for (int s = 0; s < count; ++s) {
            std::string record;
            for (int l = 0; l < lines && std::getline(in, line); ++l) {
                line.resize(80, ' ');
                record += line;
            }
            if (flag > 1 || (sats[3 * s] != 'G' && sats[3 * s] != ' ')) {
                continue;
            }
            const int prn = std::stoi(sats.substr(3 * s + 1, 2));
            std::map<std::string, double> v;
            std::map<std::string, int> lli;
            for (size_t t = 0; t < types.size(); ++t) {
                const size_t start = (t / 5) * 80 + (t % 5) * 16;
                bool present = false;
                const double value = rinexValue(record, start, &present);
                if (present) {
                    v[types[t]] = value;
                    lli[types[t]] = record[start + 14] == ' ' ? 0 : record[start + 14] - '0';
                }
            }
            const uint32_t lock = ++lockEpochs[prn];
            auto add = [&](uint8_t kind, const char* code, const char* phase) {
                if (!v.count(code) || channel >= POS_OBS_CHANNELS) {
                    return;
                }
                POS_OBS_CHANNEL& c = o.chan[channel++];
                c.uiPrn = static_cast<uint8_t>(prn);
                c.chan = static_cast<uint8_t>(channel);
                c.range = v[code];
                c.unAvFlags = 0x02;
                c.flags = 0x80u | static_cast<uint32_t>(kind) << 5;
                if (v.count(phase)) {
                    c.phase = v[phase];
                    c.unAvFlags |= 0x01;
                    if (!(lli[phase] & 1)) {
                        c.flags |= 0x01;
                    }
                }
                c.cont = static_cast<uint16_t>(std::min<uint32_t>(65535u, lock * 600u));
            };
            add(POS_SIG_L1CA, "C1", "L1");
            add(POS_SIG_L2, "P2", "L2");
        }
        if (flag <= 1) {
            out.epochs.push_back(o);
        }
    }
    return out;
}

// A receiver's measurement engine hands over epochs at whole 50 ms with the
// measurements taken at that time. These recordings are tagged at the
// receivers' own clock (a few ms off the second), so each code and phase is
// carried to the nominal time along the parabola through three neighbouring
// epochs: the epoch with the one before and after it, or at either end of the
// recording its two inner neighbours (a straight line through one neighbour
// only would take the rate of the wrong moment there).
inline void alignToNominalTime(std::vector<POS_OBSERVATION>* epochs)
{
    const std::vector<POS_OBSERVATION> raw = *epochs;
    const auto find = [](const POS_OBSERVATION& o, const POS_OBS_CHANNEL& c) -> const POS_OBS_CHANNEL* {
        for (const POS_OBS_CHANNEL& x : o.chan) {
            if (x.uiPrn == c.uiPrn && POS_ChannelSignal(x) == POS_ChannelSignal(c) && x.uiPrn != 0) {
                return &x;
            }
        }
        return nullptr;
    };
    for (size_t k = 0; k < raw.size(); ++k) {
        const int64_t ms = raw[k].time.getTotalMs();
        const int64_t nominal = (ms + 25) / 50 * 50;
        POS_OBSERVATION& out = (*epochs)[k];
        out.time = POS_GPS_TIME::fromTotalMs(nominal);
        out.aux_time = out.time;
        const size_t first = k == 0 ? 0 : std::min(k - 1, raw.size() < 3 ? 0 : raw.size() - 3);
        for (POS_OBS_CHANNEL& c : out.chan) {
            if (c.uiPrn == 0) {
                continue;
            }
            const POS_OBS_CHANNEL* at[3] = {};
            double t[3] = {}; // seconds from the nominal time
            bool complete = first + 2 < raw.size();
            for (size_t j = 0; j < 3 && complete; ++j) {
                at[j] = find(raw[first + j], c);
                t[j] = (raw[first + j].time.getTotalMs() - nominal) * 0.001;
                complete = at[j] != nullptr;
            }
            if (!complete) {
                c.uiPrn = 0; // no parabola: the channel is left out of this epoch
                continue;
            }
            c.range = 0.0;
            c.phase = 0.0;
            for (size_t j = 0; j < 3; ++j) {
                const size_t p = (j + 1) % 3, q = (j + 2) % 3;
                const double weight = t[p] * t[q] / ((t[j] - t[p]) * (t[j] - t[q]));
                c.range += at[j]->range * weight;
                c.phase += at[j]->phase * weight;
            }
        }
    }
}

} // namespace PosTest
