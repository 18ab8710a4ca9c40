#pragma once
// The simulated drives of a field day, made ready before the simulator
// starts on them. On a clean folder: the receiver's first sets, with a user
// set "Field day" made active, the receiver as an RTK rover whose RTCM 3
// input is the NTRIP client on network port 1 (port 6) with the caster's
// login. On every run: network port 1 is a client of this run's caster on
// 127.0.0.1 (connected when the user asks, as a network port is), the
// debug file names the replay log, and the log is written anew with its
// start (a second run plays the day from its beginning again). What the
// user changed in the sets since is kept. Each set file is written under a
// temporary name and renamed into place: a run cut short leaves it as it
// was or whole.
#include "FieldDayRecording.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace FieldDay {

// The log the firmware replays, a file of the debug directory.
inline constexpr const char* LOG_NAME = "fieldday.qx2";
// Network port 1 carries the caster's stream: port 6 to the correction input.
inline constexpr unsigned char CASTER_NET_PORT = 1;
inline constexpr unsigned char CASTER_PORT_NUMBER = 6;
// The name of the user set made for the day.
inline constexpr const char16_t* SET_NAME = u"Field day";

struct CasterT {
    uint16_t port = 0;
    std::string user, password, mountPoint;
};

class FolderC {
public:
    // The drives' root and card folder; both end with '/'.
    FolderC(const std::string& root, const std::string& card);

    // False with the reason in `error`.
    bool prepare(const CasterT& caster, const RecordingC& recording, std::string& error) const;

    // The replay log's host path.
    std::filesystem::path logPath() const;

private:
    bool writeSystemSet(const CasterT& caster, bool selectOwnSet, std::string& error) const;
    bool writeUserSet(const CasterT& caster, std::string& error) const;
    bool nameLogInDebugFile(std::string& error) const;
};

} // namespace FieldDay
