#pragma once
// The framework's texts for the message log (LogMessage), in English. The
// callers put a port prefix before the connection texts; the radio channel
// text is a printf format with the channel.
namespace ABL {

inline constexpr const char* szLogInstrumentTempHigh = "Instrument temperature too high";
inline constexpr const char* szLogInstrumentTempLow = "Instrument temperature too low";
inline constexpr const char* szLogPhoneReady = "Phone ready";
inline constexpr const char* szLogPhoneCommandMode = "Phone in command mode";
inline constexpr const char* szLogPhoneDataMode = "Phone in data mode";
inline constexpr const char* szLogPhoneConnect = "Phone connected";
inline constexpr const char* szLogPhoneNotInit = "Phone not initialised";
inline constexpr const char* szLogPhoneDisconnect = "Phone disconnected";
inline constexpr const char* szLogPhoneRingAtFail = "Phone: answering the call failed";
inline constexpr const char* szLogPhoneDisconnectFail = "Phone: hanging up failed";
inline constexpr const char* szLogAPNMissing = "Access point name missing";
inline constexpr const char* szLogConnectedToNtripCaster = "Connected to the NTRIP caster";
inline constexpr const char* szLogNtripAuthenticationError = "NTRIP: authentication failed";
inline constexpr const char* szLogNtripWrongMountPoint = "NTRIP: wrong mount point";
inline constexpr const char* szLogConnectedToInternet = "Connected to the internet";
inline constexpr const char* szLogSystemIsOffline = "System offline";
inline constexpr const char* szLogNetxConnected = "Network connection up";
inline constexpr const char* szLogNetxDisconnected = "Network connection down";
inline constexpr const char* szLogLossOfLock = "Loss of lock";
inline constexpr const char* szLogNoResponseFromDevice = "No response from the device";
inline constexpr const char* szLogNoResponseFromRadio = "No response from the radio";
inline constexpr const char* szLogRadioChannelSwitchedTo = "Radio channel switched to %d";
inline constexpr const char* szLogRadioChannelNotSwitched = "Radio channel not switched";

// A message box answered without a key press: message number, text,
// answer, and where the answer came from (one of the two below).
inline constexpr const char* szLogMessageAnswered = "Message %lu: %s - answer %ld (%s)";
inline constexpr const char* szLogAnswerScripted = "scripted";
inline constexpr const char* szLogAnswerDefault = "default";

// A configuration set's wizard record of a version the framework does not
// know, with that version; the set gets the full wizard.
inline constexpr const char* szLogWizardFlagVersion = "Configuration set: wizard setting of unknown version %lu ignored";

// An application's archive that is there but cannot be read (LoadArchive):
// what it holds and why; the application goes on with its defaults.
inline constexpr const char* szLogArchiveNotRead = "%s not read: %s";

// Why a measured point was not stored (MeasResultsC::Store).
inline constexpr const char* szLogPointNotStoredNoModel = "Point not stored: no survey model";
inline constexpr const char* szLogPointNotStoredNoJob = "Point not stored: no measurement job";
inline constexpr const char* szLogPointNotStoredMeasData = "Point not stored: the measurement data was refused";
inline constexpr const char* szLogPointNotStoredCode = "Point not stored: its code does not fit the point";

} // namespace ABL
