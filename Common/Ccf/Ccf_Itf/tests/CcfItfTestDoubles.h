#pragma once
// Test doubles of the device controllers and of the receiver's interface
// controller: controllers record every call in order, and can be told to
// answer an error.
#include "Bss/Bss_Tsk/BSS_TSK_CommandTask.h"
#include "Bss/Bss_Tsk/tests/TestTaskManager.h"
#include "Ccf/Ccf_Itf/CCF_ITF_CommonInterfController.h"
#include "Ccf/Ccf_Itf/CCF_ITF_ListHeaders.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PortList.h"
#include "Cdt/Cdt_Fil/CDT_FIL_DeviceList.h"
#include "Cdv/Cdv_Com/CDV_COM_Bluetooth1.h"
#include "Cdv/Cdv_Com/CDV_COM_DevControllerMaker.h"
#include "Cdv/Cdv_Com/CDV_COM_PhoneUSBase.h"
#include "Cdv/Cdv_Com/CDV_COM_FrameRadio.h"
#include "Cdv/Cdv_Com/CDV_COM_SLRadio.h"
#include "Cdv/Cdv_Com/CDV_COM_ATRXM500Controller.h"
#include "Cdv/Cdv_Com/CDV_COM_RelaygateController.h"
#include "Cdv/Cdv_Ejb/CDV_EJB_ArvenaSpruceController.h"
#include "Cpi/CPI_ResultCodes.h"

#include <gtest/gtest.h>

#include "TestSupport.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace CCF::ITF::TEST {

using Calls = std::vector<std::string>;

// Serial settings as every controller of a serial device takes them.
template <class BaseT>
class SerialFakeT : public BaseT {
public:
    using BaseT::BaseT;
    // std::to_string has no overload for bool, so the value is promoted to int: true is logged as
    // "local=1" and false as "local=0". Expected texts in tests have to use the digits.
    long setOptLocal(bool on) override { return record("local=" + std::to_string(on)); }
    long setOptParityEnabled(bool on) override { return record("parity=" + std::to_string(on)); }
    long setOptParityOdd(bool on) override { return record("odd=" + std::to_string(on)); }
    long setOptTwoStopBits(bool on) override { return record("stop2=" + std::to_string(on)); }
    // The unsigned char is promoted to int as well, so 8 data bits read "bits=8" and not a control
    // character.
    long setOptDataBits(unsigned char bits) override { return record("bits=" + std::to_string(bits)); }
    long setBaudRate(unsigned long baud) override { return record("baud=" + std::to_string(baud)); }
    // Only the length is kept, so a command of five bytes is logged as "command 5" and its content
    // cannot be checked here.
    long sendCommand(unsigned char*, unsigned short length) override
    {
        return record("command " + std::to_string(length));
    }

    // Logs first and then returns `answer`, so a call that is told to fail still shows up in the
    // log. Overrides returning void use it too and drop the result.
    long record(const std::string& call)
    {
        calls.push_back(call);
        return answer;
    }

    // Oldest call first. Nothing in the fakes empties it, so a test interested in later calls only
    // has to clear it itself.
    Calls calls;
    // One value for the whole controller: once set to an error it is returned by every later call
    // that answers through it, until the test sets it back.
    long answer = CPI::RC_OK;
};

class FakeRS232C : public SerialFakeT<CDV::COM::RS232ControllerC> {
public:
    void setAddress(const char* address) override { record(std::string("address=") + address); }
};

// What an AT-command device adds.
template <class BaseT>
class ATFakeT : public SerialFakeT<BaseT> {
public:
    using SerialFakeT<BaseT>::SerialFakeT;
    // The text is copied into a string, so the caller's buffer may go away afterwards. Null is not
    // allowed, as std::string is built from the pointer.
    void setAddress(const char* a) override
    {
        this->record(std::string("address=") + a);
        address = a;
    }
    // The pointer stays valid until the next setAddress() or the end of the fake.
    const char* getAddress() override { return address.c_str(); }
    void setCheckDCD(bool on) override { this->record("dcd=" + std::to_string(on)); }
    // The status type belongs to the base class and differs with BaseT, so the template keeps a
    // plain number and casts it here. Tests set `state` directly.
    typename BaseT::PhoneStatusT getState() override { return static_cast<typename BaseT::PhoneStatusT>(state); }
    long toCommandMode() override { return this->record("command mode"); }
    long toDataMode() override { return this->record("data mode"); }
    BSS::TSK::SubjectC* getStateEventSubject() override { return nullptr; }

    std::string address;
    unsigned short state = 0;
};

// Made without a port: the proxies' calls are only recorded.
class FakeBluetoothC : public ATFakeT<CDV::COM::Bluetooth1C> {
public:
    FakeBluetoothC() : ATFakeT(nullptr, 0) {}
    // Appends one fixed device without emptying the vector, so two inquiries into the same vector
    // leave two entries. The entry is added even when `answer` is an error.
    long getRemoteDevices(std::vector<CDV::COM::DevNameAddressPairT>& devices) override
    {
        devices.push_back(CDV::COM::DevNameAddressPairT{"Disto", "00:11:22:33:44:55"});
        return record("inquiry");
    }
};

class FakePhoneC : public ATFakeT<CDV::COM::PhoneUSBaseC> {
public:
    FakePhoneC() : ATFakeT(nullptr, 0) {}
    long setAutoConnect(bool on) override { return record("auto=" + std::to_string(on)); }
    bool getAutoConnect() override { return false; }
    long connect() override { return record("connect"); }
    long disconnect() override { return record("disconnect"); }
    long autoConnect() override { return record("autoConnect"); }
    long connectInternal() override { return record("connectInternal"); }
    long disconnectInternal(bool keep) override { return record("disconnectInternal " + std::to_string(keep)); }
    bool isGprsMode() override { return gprs; }
    long getTAManufacturer(char* b, unsigned short n) override { return text(b, n, "maker"); }
    long getTAModelId(char* b, unsigned short n) override { return text(b, n, "model"); }
    long getTAVersion(char* b, unsigned short n) override { return text(b, n, "version"); }
    long getTANr(char* b, unsigned short n) override { return text(b, n, "nr"); }
    long getTASimNr(char* b, unsigned short n) override { return text(b, n, "sim"); }
    long getTANetOperator(char* b, unsigned short n) override { return text(b, n, "operator"); }
    // The fixed values 20 and 1 are written whatever `answer` is, and the query leaves no entry in
    // the log.
    long getTASignalQuality(unsigned short& q, unsigned short& e) override
    {
        q = 20;
        e = 1;
        return answer;
    }
    // The output parameters stay untouched, so a caller sees what it had put there itself.
    long getStatus(char*, unsigned short, char*, unsigned short, unsigned short&, unsigned short&) override
    {
        return answer;
    }
    // A command "AT" with a timeout of 500 and echo is logged as "user AT wait 500 echo" and
    // answered with "AT\r\nOK". The flag changes the log only: the reply repeats the command
    // either way. The reply goes through text(), so it is cut to `size` and left alone on an
    // error.
    long sendUserCommand(char* command, unsigned long timeoutMs, char* reply, unsigned short size, bool echo) override
    {
        record(std::string("user ") + command + " wait " + std::to_string(timeoutMs) + (echo ? " echo" : ""));
        return text(reply, size, (std::string(command) + "\r\nOK").c_str());
    }
// FAKE_TEXT(Apn) makes setApn(), which logs "Apn=" and the text, and getApn(), which returns "live
// Apn". The getter ignores what was set, so a test can tell a text read from the controller from
// one the proxy holds.
#define FAKE_TEXT(name)                                                   \
    void set##name(const char* t) override { record(#name "=" + std::string(t)); } \
    const char* get##name() override { return "live " #name; }
    FAKE_TEXT(CommandDial)
    FAKE_TEXT(CommandEscape)
    FAKE_TEXT(CommandHangup)
    FAKE_TEXT(CommandInit1)
    FAKE_TEXT(CommandInit2)
    FAKE_TEXT(CommandOnline)
    FAKE_TEXT(CommandInit1I)
    FAKE_TEXT(CommandInit2I)
    FAKE_TEXT(CommandDialI)
    FAKE_TEXT(Apn)
    FAKE_TEXT(Pin)
    FAKE_TEXT(Puk)
    FAKE_TEXT(UserCommand)
#undef FAKE_TEXT
    void setConnectionElement(PhoneConnElemT e) override { record("connElem=" + std::to_string(e)); }
    void setExpectPrefix(bool on) override { record("prefix=" + std::to_string(on)); }
    void setGprsCmdValidity(bool on) override { record("gprs=" + std::to_string(on)); }
    void setPhoneType(PhoneTypeT t) override { record("type=" + std::to_string(t)); }
    void setSpeedValue(unsigned long v) override { record("speed=" + std::to_string(v)); }
    void setMissingSimPinOk(bool on) override { record("noPinOk=" + std::to_string(on)); }
    // The length is found by searching for the terminating zero, so the name must have one. Each
    // 16-bit unit is narrowed to a char, which keeps ASCII names readable in the log but no
    // others.
    void setStationName(const char16_t* n) override
    {
        record("station=" + std::string(n, n + std::char_traits<char16_t>::length(n)));
    }
    // These four getters answer constants that do not follow the setters: after
    // setSpeedValue(9600) the speed still reads 4800.
    bool getGprsCmdValidity() override { return true; }
    PhoneTypeT getPhoneType() override { return 0; }
    PhoneConnElemT getConnectionElement() override { return 7; }
    unsigned long getSpeedValue() override { return 4800; }
    void setBurstClass(unsigned char v) override { record("burst=" + std::to_string(v)); }
    void setAmpsClass(unsigned char v) override { record("amps=" + std::to_string(v)); }
    void setTdma800Class(unsigned char v) override { record("tdma800=" + std::to_string(v)); }
    // The three classes have different numbers, so a caller that mixes up the getters gets a
    // visibly wrong value.
    unsigned char getBurstClass() override { return 1; }
    unsigned char getAmpsClass() override { return 2; }
    unsigned char getTdma800Class() override { return 3; }
// FAKE_US(SID) makes getTASID(), which fills in "SID", and setTASID(), which logs "TASID=" and the
// value. Unlike the setters of FAKE_TEXT these return `answer`, so a test can make them fail.
#define FAKE_US(name)                                                                    \
    long getTA##name(char* b, unsigned short n) override { return text(b, n, #name); } \
    long setTA##name(const char* v) override { return record("TA" #name "=" + std::string(v)); }
    FAKE_US(MIN)
    FAKE_US(SID)
    FAKE_US(AOLC)
    FAKE_US(BAND)
    FAKE_US(IPCH)
    FAKE_US(SPCH)
    FAKE_US(SOC)
#undef FAKE_US
    long getTAModelIdAndDesc(char* b, unsigned short n) override { return text(b, n, "desc"); }
    // KRD and ESN have just a getter here and AAKEY just a setter, so they are written out instead
    // of using FAKE_US, which makes both.
    long getTAKRD(char* b, unsigned short n) override { return text(b, n, "krd"); }
    long getTAESN(char* b, unsigned short n) override { return text(b, n, "esn"); }
    long setTAAKEY(const char* v) override { return record("TAAKEY=" + std::string(v)); }

    // snprintf writes at most size - 1 characters and a terminating zero: "maker" into a buffer of
    // 4 becomes "mak", and a size of 0 writes nothing. On an error answer the buffer keeps its old
    // content, so callers must not read it then. These queries are not logged.
    long text(char* buffer, unsigned short size, const char* value)
    {
        if (answer == CPI::RC_OK) {
            std::snprintf(buffer, size, "%s", value);
        }
        return answer;
    }

    bool gprs = false;
};

// Made without a port: the proxies' calls are only recorded.
class FakeRadioC : public SerialFakeT<CDV::COM::PacCrestControllerC> {
public:
    FakeRadioC() : SerialFakeT(nullptr) {}
    long setChannel(short c) override { return record("channel=" + std::to_string(c)); }
    // Logged, unlike getSignalStrength(), so a test can see whether the proxy really asked the
    // radio. The channel is written even when `answer` is an error.
    long getChannel(short& c) override
    {
        record("getChannel");
        c = liveChannel;
        return answer;
    }
    long getSignalStrength(short& s) override
    {
        s = 42;
        return answer;
    }
    // What the radio claims to be tuned to. setChannel() does not change it, so a test can keep
    // the live channel different from the one the proxy sets.
    short liveChannel = 5;
};

// Made without a port: the proxies' calls are only recorded.
class FakeGatewayC : public SerialFakeT<CDV::COM::RelaygateControllerC> {
public:
    FakeGatewayC() : SerialFakeT(nullptr, 0) {}
    long setProfile(unsigned char p) override { return record("profile=" + std::to_string(p)); }
    long setPhoneNumber(const char* n) override { return record(std::string("phone=") + n); }
    long setServerAdress(const char* a) override { return record(std::string("server=") + a); }
    // std::to_string prints a double with six decimals, so 433.5 is logged as
    // "frequency=433.500000".
    long setFrequency(double f) override { return record("frequency=" + std::to_string(f)); }
    long setStation(unsigned short s) override { return record("station=" + std::to_string(s)); }
    // Each way to connect logs its own wording, which shows the overload that was chosen:
    // connect(7.0) gives "connect frequency 7.000000", while an unsigned short 7 gives "connect
    // station 7".
    long connect() override { return record("connect"); }
    long connect(const char* n) override { return record(std::string("connect phone ") + n); }
    long connectGPRS(const char* a) override { return record(std::string("connect server ") + a); }
    long connect(double f) override { return record("connect frequency " + std::to_string(f)); }
    long connect(unsigned short s) override { return record("connect station " + std::to_string(s)); }
    long disconnect() override { return record("disconnect"); }
    bool isGsmConnected() override { return true; }
    // There is no size parameter, so the caller's buffer must hold at least five bytes, four
    // digits and the terminating zero. It is not written on an error answer.
    long getCurrentPhoneNumber(char* n) override
    {
        if (answer == CPI::RC_OK) {
            std::strcpy(n, "0800");
        }
        return answer;
    }
    // The queries from here to getRelaygateStatus() return `answer` and leave their output
    // parameters as they were.
    long getProfile(unsigned char, ProfileEntryT&) override { return answer; }
    long getProfileList(unsigned char, std::vector<ProfileEntryT>&) override { return answer; }
    long getCurrentUsedAccountStatus(unsigned char&, unsigned long&, unsigned long&, char*) override
    {
        return answer;
    }
    long getAccountProvider(unsigned char, char*, char*) override { return answer; }
    long getInputMedium(eInputMedium&) override { return answer; }
    long getSignalStrength(unsigned char&, unsigned char&) override { return answer; }
    long getCurrentErrorRate(unsigned char&) override { return answer; }
    long getRelaygateStatus(char*, char*, char*, char*) override { return answer; }
    long enableFkp(bool) override { return answer; }
    bool isFKPApplied() override { return false; }
    bool isDataFlowOn() override { return true; }
    BSS::TSK::SubjectC* getStateEventSubject() override { return nullptr; }
};

// Makes the doubles above; the kinds these tests do not drive get none.
class FakeMakerC : public CDV::COM::DevControllerMakerI {
public:
    // The maker returns a bare pointer and keeps none, so the receiver has to delete the
    // controller. The fake interface controller does that by putting it into a unique_ptr. The
    // port argument is ignored.
    CDV::COM::RS232ControllerC* makeRS232Controller(CDV::COM::InBetweenPortC*) override { return new FakeRS232C; }
    CDV::COM::Bluetooth1C* makeBluetooth1(CDV::COM::InBetweenPortC*, unsigned short) override
    {
        return new FakeBluetoothC;
    }
    // Both kinds of phone get the same fake, so controllerOn<FakePhoneC>() works for either.
    CDV::COM::PhoneBaseC* makePhone(CDV::COM::InBetweenPortC*, unsigned short) override { return new FakePhoneC; }
    CDV::COM::PhoneUSBaseC* makePhoneUS(CDV::COM::InBetweenPortC*, unsigned short) override
    {
        return new FakePhoneC;
    }
    CDV::COM::RelaygateControllerC* makeRelaygate(CDV::COM::InBetweenPortC*, unsigned short) override
    {
        return new FakeGatewayC;
    }
    CDV::COM::PacCrestControllerC* makePacCrest(CDV::COM::InBetweenPortC*) override { return new FakeRadioC; }
    // A proxy that passes this null on makes addRS232PortDevice() answer RC_NOTOK and leave the
    // table unchanged.
    CDV::COM::Sat3ASControllerC* makeSat3AS(CDV::COM::InBetweenPortC*) override { return nullptr; }
    CDV::COM::Sat2ASControllerC* makeSat2AS(CDV::COM::InBetweenPortC*, bool) override { return nullptr; }
    CDV::COM::PacCrRFMControllerC* makePacCrRFM(CDV::COM::InBetweenPortC*) override { return nullptr; }
    CDV::COM::ATRXM500ControllerC* makeATRXM500(CDV::COM::InBetweenPortC*) override { return nullptr; }
    CDV::EJB::GeodimeterControllerC* makeGeodimeter(CDV::COM::InBetweenPortC*, unsigned short,
                                                    unsigned short) override
    {
        return nullptr;
    }
    CDV::EJB::ZeissRec500ControllerC* makeZeissRec500(CDV::COM::InBetweenPortC*, unsigned short,
                                                      unsigned short) override
    {
        return nullptr;
    }
    CDV::EJB::SokkiaSDR33ControllerC* makeSokkiaSDR33(CDV::COM::InBetweenPortC*, unsigned short,
                                                      unsigned short) override
    {
        return nullptr;
    }
    CDV::EJB::ArvenaSpruceControllerC* makeArvenaSpruce(CDV::COM::InBetweenPortC*, unsigned short,
                                                        unsigned short) override
    {
        return nullptr;
    }
};

// The receiver's port handling, reduced to tables of controllers.
class FakeInterfControllerC : public CommonInterfControllerC {
public:
    using CommonInterfControllerC::CommonInterfControllerC;

    long attachInterface(unsigned char, CDV::InterfaceBaseC*) override { return CPI::RC_NA; }
    void removeInterfaces(unsigned char) override {}
    void refreshPorts() override {}
    // Appends five ports numbered 0 to 4 to whatever the list already holds. The parameter hides
    // the member `ports`, so the controller table is not touched.
    void getPortList(PortListC& ports) override
    {
        for (unsigned char i = 0; i < 5; ++i) {
            ports.emplace_back(i, 0, i);
        }
    }
    void setOWIPortConnector(PortConnectorI*) override {}
    void enableApplDbgWriter(bool) override {}
    BSS::HAL::ExtRS232PortC* getApplDbgWriterPort() override { return nullptr; }
    long broadcastRequest(const unsigned char*, unsigned short) override { return CPI::RC_NA; }
    void notifyTerminalDetection(unsigned char, unsigned char) override {}
    long closePort(unsigned char) override { return CPI::RC_NA; }
    long writeToFreePort(unsigned char, unsigned char, const unsigned char*, unsigned short, unsigned char) override
    {
        return CPI::RC_NA;
    }
    // Net port 1 alone can have a device, and it too answers null until the test sets
    // `netPortDevice`.
    CDV::NET::NetPortPseudoDeviceC* getNetPortPseudoDevice(unsigned char netPort) override
    {
        return netPort == 1 ? netPortDevice : nullptr;
    }
    long setRS232PortSettings(unsigned char, const RS232PortSettingsT&) override { return CPI::RC_OK; }
    long setNetPortSettings(unsigned char, const BSS::NET::NetPortCfgT&, bool) override { return CPI::RC_OK; }

    // Uses find() because ports[port] would insert an empty entry for a port that was merely asked
    // about. The table keeps ownership of the returned controller.
    CDV::COM::DevControllerC* getRS232DeviceController(unsigned char port) override
    {
        auto it = ports.find(port);
        return it == ports.end() ? nullptr : it->second.get();
    }
    // The attempt is logged even when it is refused. On RC_OK the entry is erased, which deletes
    // the controller, so pointers taken from getRS232DeviceController() or controllerOn() are then
    // invalid. Removing from an empty port also succeeds.
    long removeRS232PortDevice(unsigned char port) override
    {
        events.push_back("remove " + std::to_string(port));
        if (removeAnswer == CPI::RC_OK) {
            ports.erase(port);
        }
        return removeAnswer;
    }
    // The new controller is created before the table is touched, so a failure leaves the previous
    // one in place. The event is logged in both cases.
    long addRS232PortDevice(unsigned char port, DeviceProxyPtrT device) override
    {
        events.push_back("add " + std::to_string(port));
        std::unique_ptr<CDV::COM::DevControllerC> controller(device->createDeviceController(nullptr));
        if (!controller) {
            return CPI::RC_NOTOK;
        }
        // Not every proxy need be a serial one, hence the checked cast. `appliedSettings` is
        // shared by all ports and shows the settings of the serial proxy added last.
        auto* serial = dynamic_cast<RS232ProxyC*>(device.get());
        if (serial != nullptr) {
            serial->getPortSettings(appliedSettings);
        }
        // Assigning deletes the controller that was on this port before.
        ports[port] = std::move(controller);
        return CPI::RC_OK;
    }
    CDV::COM::DevControllerC* findRS232BridgeDevice(unsigned char port) override
    {
        auto it = bridges.find(port);
        return it == bridges.end() ? nullptr : it->second.get();
    }
    long removeRS232BridgeDevice(unsigned char port) override
    {
        events.push_back("remove bridge " + std::to_string(port));
        bridges.erase(port);
        return CPI::RC_OK;
    }
    // A bridge is added without a check of the controller: a null one is stored, and
    // findRS232BridgeDevice() then answers null just as for a missing entry.
    long addRS232BridgeDevice(unsigned char port, DeviceProxyPtrT device) override
    {
        events.push_back("add bridge " + std::to_string(port));
        bridges[port].reset(device->createDeviceController(nullptr));
        return CPI::RC_OK;
    }

    // Null means either that the port has no controller or that it has one of another kind.
    template <class FakeT>
    FakeT* controllerOn(unsigned char port)
    {
        return dynamic_cast<FakeT*>(getRS232DeviceController(port));
    }

    std::map<unsigned char, std::unique_ptr<CDV::COM::DevControllerC>> ports;
    std::map<unsigned char, std::unique_ptr<CDV::COM::DevControllerC>> bridges;
    std::vector<std::string> events;
    // Set to an error, it makes removals be refused while the controller stays in the table.
    // Bridges do not look at it.
    long removeAnswer = CPI::RC_OK;
    RS232PortSettingsT appliedSettings;
    CDV::NET::NetPortPseudoDeviceC* netPortDevice = nullptr;
};

// A device list in a temporary directory, an interface controller with its
// command task, and the fake controller maker installed.
// Stores only the first `length` bytes of the settings of the device `name`
// in `list`, as a list written by a damaged program would hold them; answers
// the record as it was, for putting it back.
inline CDT::FIL::DeviceT cutStoredSettings(CDT::FIL::DeviceListC& list, const char16_t* name, uint16_t length)
{
    CDT::FIL::DeviceHeaderT header;
    setHeaderName(header.name, name);
    CDT::FIL::DeviceT whole{};
    // EXPECT is used because the ASSERT macros of gtest return without a value, which a function
    // with a result does not allow.
    EXPECT_EQ(CPI::RC_OK, list.getDevice(header, whole));
    // Just the length changes in the copy; the data bytes stay, so `whole` remains complete for
    // the caller.
    CDT::FIL::DeviceT cut = whole;
    cut.data.length = length;
    EXPECT_EQ(CPI::RC_OK, list.changeDevice(whole, cut));
    return whole;
}

// SetUp() leaves the list unconnected. A test that needs stored devices calls connectList() first
// and then stored() or putOnPort().
class ProxyFixture : public testing::Test {
protected:
    // The task manager comes before the first task, and the task before the interface controller,
    // which is given a bare pointer to it.
    void SetUp() override
    {
        BSS::TSK::TEST::ensureTaskManager();
        m_task = std::make_unique<BSS::TSK::CommandTaskC>(16, 16);
        m_task->start(BSS::TSK::StartModeT{});
        m_interf = std::make_unique<FakeInterfControllerC>(m_task.get());
        CDV::COM::DevControllerMakerI::install(&m_maker);
    }
    // Undoes SetUp() in an order that matters: the collection lets go of the list, the task runs
    // down, then the interface controller goes, and the task it points to goes last.
    void TearDown() override
    {
        CDV::COM::DevControllerMakerI::install(nullptr);
        if (m_connected) {
            devices()->disconnect(&m_list);
        }
        // Reloads still queued run before the collection goes.
        m_task->stop(BSS::TSK::StopModeT{});
        EXPECT_TRUE(m_task->waitForStop(TestSupport::HANG_BOUND_MS));
        m_interf.reset();
        m_task.reset();
    }

    // Connects the collection to a new list, which gets the defaults.
    void connectList()
    {
        // A failing ASSERT leaves just this function, with `m_connected` still false, so
        // TearDown() does not disconnect a list that was never connected.
        ASSERT_TRUE(m_list.setup((m_dir + "list.dev").c_str()));
        devices()->connect(&m_list);
        m_connected = true;
    }

    DeviceProxyCollectionC* devices() { return m_interf->getDeviceProxyCollection(); }

    // The reload the list's change posts to the command task, done now so
    // that the cached headers are current.
    void reloadHeaders() { devices()->loadDeviceList(0, 0); }

    // A missing name fails the test, but the empty proxy is still returned, so the name has to be
    // one the list holds.
    DeviceProxyPtrT stored(const char16_t* name)
    {
        DeviceProxyPtrT proxy = devices()->findByName(name);
        EXPECT_TRUE(proxy) << "no stored device of that name";
        return proxy;
    }

    // Stores the device on `port`, makes it active and puts it there, as the
    // port item does.
    DeviceProxyPtrT putOnPort(const char16_t* name, unsigned char port)
    {
        DeviceProxyPtrT proxy = stored(name);
        // The port number is set before change(), so that it is part of what gets stored.
        proxy->setPortNum(port);
        EXPECT_EQ(CPI::RC_OK, devices()->change(proxy));
        reloadHeaders();
        EXPECT_EQ(CPI::RC_OK, m_interf->setRS232PortDevice(port, proxy));
        EXPECT_EQ(CPI::RC_OK, devices()->setActive(proxy));
        proxy->attached(port);
        return proxy;
    }

    // Members are built in the order of declaration, so `m_temp` must stand before `m_dir`, which
    // is made from it. It also outlives the list whose file lies in that directory.
    TestSupport::TempDir m_temp{"ccfitf"};
    const std::string m_dir = m_temp.slashed();
    FakeMakerC m_maker;
    std::unique_ptr<BSS::TSK::CommandTaskC> m_task;
    std::unique_ptr<FakeInterfControllerC> m_interf;
    CDT::FIL::DeviceListC m_list;
    bool m_connected = false;
};

} // namespace CCF::ITF::TEST
