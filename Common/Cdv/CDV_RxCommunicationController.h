#pragma once
// The receiver-board link as the firmware download and the configurator
// use it.
namespace CCF {
class RemoteKeyboardDisplayConfigC;
}

namespace CDV {

class RxCommunicationControllerC {
public:
    virtual ~RxCommunicationControllerC() = default;

    // Sends the command byte and payload (`length` bytes from byte 5 of
    // `message`), framed in place as QX2 message 161 (bytes 0 to 4; `size`
    // is the buffer's size), and waits up to `timeout` ms for the
    // receiver's status, repeating on a time-out or a rejection (status 1)
    // at most `retries` + 1 times. The last status goes to `*status` when
    // given. RC_OK once a status arrived (0 accepted), RC_TIME_OUT,
    // RC_NOTOK without a connection, RC_NA when it cannot be framed or no
    // writer is attached, or the writer's failure.
    virtual long sendDownloadMsg(unsigned char* message, unsigned short length, unsigned short size, long timeout,
                                 unsigned char* status, unsigned short retries) = 0;
    // Switches the receiver port into or out of download mode.
    virtual void setDownloadMode(bool on) = 0;
    // The remote keyboard and display settings of the receiver board, read
    // into or written from the item.
    virtual long getRxSettings(CCF::RemoteKeyboardDisplayConfigC& settings) = 0;
    virtual long setRxSettings(CCF::RemoteKeyboardDisplayConfigC& settings) = 0;
    // Puts the board's touch screen into calibration mode.
    virtual long sendCalibrationMsg() = 0;
    // Passes the language selection on to the board as it stands.
    virtual long setLanguageToRx(const char*, const char*, unsigned char) = 0;
};

} // namespace CDV
