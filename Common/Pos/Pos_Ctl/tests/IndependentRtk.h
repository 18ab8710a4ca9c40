#pragma once
// Whole cycles added to one satellite's carrier phases of the real rover
// recording, in the engine's input and in a changed copy of the RINEX file,
// and the independent processor (rnx2rtkp of the Debian package rtklib)
// run on that copy: kinematic, L1 and L2, the base at its header position,
// as in the engine's other real-baseline tests, but with an 11 degree mask:
//   rnx2rtkp -p 2 -f 2 -m 11 -e -r -3976219.5082 3382372.5671 3652512.9849
//            rover.05o 07590920.05o 30400920.05n -o kin.pos
// The engine forms ambiguities of satellites above 11 degrees only (the
// floor of its ambiguity mask), so it never fixes a satellite between 10
// and 11 degrees. With a 10 degree mask the independent processor fixes
// two such satellites that rise at the end of the recording (G01, G04);
// their low-elevation errors move its positions by up to 1.9 cm (+3390 s)
// from the engine's. With the same satellites both agree within 0.7 cm.
#include "Pos/Pos_Cal/tests/RealBaseline.h"
#include "Pos/Pos_Ctl/POS_Records.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace PosTest {

// Cycles added to L1 and L2 of one satellite from an epoch on; with the
// lock restarted the receiver says so at that epoch (loss-of-lock flag,
// lock counter from zero), otherwise the slip is silent.
struct SlipT {
    const char* name;
    uint8_t prn;
    double cycles[2];
    bool lockRestarted;
};

// The rover's epochs with the slip applied from epoch `from` on.
inline void applySlip(const SlipT& slip, size_t from, std::vector<POS_OBSERVATION>* rover)
{
    for (size_t k = from; k < rover->size(); ++k) {
        for (POS_OBS_CHANNEL& c : (*rover)[k].chan) {
            if (c.uiPrn != slip.prn) {
                continue;
            }
            const uint8_t signal = POS_ChannelSignal(c);
            c.phase += signal == POS_SIG_L1CA ? slip.cycles[0] : signal == POS_SIG_L2 ? slip.cycles[1] : 0.0;
            if (slip.lockRestarted) {
                // 50 ms units: the lock began at the slip
                c.cont = static_cast<uint16_t>((k - from + 1) * 600);
                if (k == from) {
                    c.flags &= ~0x01u;
                }
            }
        }
    }
}

// The RINEX 2 observation text with the slip applied from epoch `from` on:
// cycles added to the L1 and L2 fields of the satellite, the loss-of-lock
// bit set at epoch `from` when the lock restarted.
inline std::string changedRinex(const std::string& text, const SlipT& slip, size_t from)
{
    std::istringstream in(text);
    std::ostringstream out;
    std::string line;
    std::vector<std::string> types;
    while (std::getline(in, line)) {
        out << line << '\n';
        if (line.find("# / TYPES OF OBSERV") != std::string::npos) {
            const int n = std::stoi(line.substr(0, 6));
            for (int i = 0; i < n && i < 9; ++i) {
                types.push_back(line.substr(10 + 6 * i, 2));
            }
        }
        if (line.find("END OF HEADER") != std::string::npos) {
            break;
        }
    }
    const size_t linesPerSat = (types.size() + 4) / 5;
    size_t epoch = 0;
    while (std::getline(in, line)) {
        out << line << '\n';
        if (line.size() < 32) {
            continue;
        }
        const int flag = line[28] - '0';
        const int count = std::stoi(line.substr(29, 3));
        std::string sats = line.substr(32, 36);
        while (flag <= 1 && static_cast<int>(sats.size()) < 3 * count && std::getline(in, line)) {
            out << line << '\n';
            sats += line.substr(32, 36);
        }
        for (int s = 0; s < count; ++s) {
            std::string record[3];
            for (size_t l = 0; l < (flag > 1 ? 1 : linesPerSat) && std::getline(in, record[l]); ++l) {
            }
            const bool hit = flag <= 1 && epoch >= from && std::stoi(sats.substr(3 * s + 1, 2)) == slip.prn;
            for (size_t t = 0; hit && t < types.size(); ++t) {
                const int f = types[t] == "L1" ? 0 : types[t] == "L2" ? 1 : -1;
                std::string& r = record[t / 5];
                const size_t start = (t % 5) * 16;
                if (f < 0 || r.size() < start + 14 || r.compare(start, 14, std::string(14, ' ')) == 0) {
                    continue;
                }
                char field[32];
                std::snprintf(field, sizeof field, "%14.3f", std::stod(r.substr(start, 14)) + slip.cycles[f]);
                r.replace(start, 14, field);
                if (slip.lockRestarted && epoch == from) {
                    r.resize(std::max(r.size(), start + 16), ' ');
                    const int lli = r[start + 14] == ' ' ? 0 : r[start + 14] - '0';
                    r[start + 14] = static_cast<char>('0' + (lli | 1));
                }
            }
            for (size_t l = 0; l < (flag > 1 ? 1 : linesPerSat); ++l) {
                out << record[l] << '\n';
            }
        }
        epoch += flag <= 1 ? 1 : 0;
    }
    return out.str();
}

// One epoch of the independent solution: its index in the recording
// (30 s steps from the first), ECEF and quality (1 fixed, 2 float).
struct IndependentEpochT {
    int epoch;
    double xyz[3];
    int q;
};

inline bool independentAvailable()
{
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (!dir.empty() && ::access((std::filesystem::path(dir) / "rnx2rtkp").c_str(), X_OK) == 0) {
            return true;
        }
    }
    return false;
}

// rnx2rtkp on the rover file `rover` against the recorded base; the
// solution written to `output` and read back, epochs counted from the time
// of week `firstTow`. Empty when it failed.
inline std::vector<IndependentEpochT> runIndependent(const std::filesystem::path& rover,
                                                     const std::filesystem::path& output, double firstTow)
{
    char base[3][32];
    for (int i = 0; i < 3; ++i) {
        std::snprintf(base[i], sizeof base[i], "%.4f", RealBaseline::kBase[i]);
    }
    const std::string baseFile = TestSupport::dataPath(RealBaseline::kBaseFile).string();
    const std::string navFile = TestSupport::dataPath(RealBaseline::kNavFile).string();
    std::vector<std::string> args = {"rnx2rtkp", "-p",    "2",           "-f",    "2",           "-m",
                                     "11",       "-e",    "-r",          base[0], base[1],       base[2],
                                     rover,      baseFile, navFile,      "-o",    output.string()};
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        // its progress report goes nowhere
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return {};
    }
    std::vector<IndependentEpochT> solution;
    std::ifstream in(output);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '%') {
            continue;
        }
        std::istringstream fields(line);
        double week = 0.0, tow = 0.0;
        IndependentEpochT e{};
        if (fields >> week >> tow >> e.xyz[0] >> e.xyz[1] >> e.xyz[2] >> e.q) {
            e.epoch = static_cast<int>(std::lround((tow - firstTow) / 30.0));
            solution.push_back(e);
        }
    }
    return solution;
}

} // namespace PosTest
