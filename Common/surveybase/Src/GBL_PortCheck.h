#pragma once
// The port check (command 964): before a page puts an interface on a port
// it asks which interface holds the port already, lets the user free it
// (message 956), switches the old user off in the configuration set the
// page edits, and answers whether the device on the port suits the new
// use. Notifications (PPS, event inputs, tilt and meteo readings) may
// share a port with each other. The network-port release switches off
// every interface that sits on a network port.
//
// Answers of Execute:
//   0 the user kept the port's old user, or an old user could not be
//     switched off (the item is named in an error box); nothing more done;
//   1 the port may be used and its device suits;
//   2 normal run: the port may be used but its device does not suit;
//     query run: the port is free or already this interface's;
//   4 query run: another interface holds the port.
// A query run (SetQueryOnly) changes nothing and clears the flag.
//
// Everything the check reads and switches off is in the set it is given
// (SetCommonConfigSetProxy; none: the current user set). Before it switches
// an old user off it takes a snapshot of the users' items: an item that
// refuses puts the others back at once, and PutBack puts them back for a
// new use the set refuses afterwards. When an item cannot be read for the
// snapshot no user is switched off: the check answers 0, like a refusal.
#include "GBL_PortUsersSnapshot.h"
#include "Ccf/Ccf_Itf/CCF_ITF_PortList.h"
#include "Qcf/Qcf_Dev/QCF_ITF_CorvoDeviceProxyVisitor.h"
#include "appframe/ABL_CommonPortCheck.h"

#include <cstdint>
#include <initializer_list>

namespace GBL {

class PortCheckC : public ABL::CommonPortCheckC, public QCF::ITF::CorvoDeviceProxyVisitorC {
public:
    static constexpr unsigned long MSG_PORT_USED = 956;

    long Execute() override;
    void PutBack() override;
    // The device fit of the port's device for `kind` (FIT_*); the last fit
    // when there is no device.
    long CheckDeviceKind(ABL::DevicesModelC::DMC_DeviceMgntConfig kind);
    // The port's device visits the check, when there is one.
    void VisitDevice();
    // Switches off every interface on a network port of the list; false
    // when an item refused (the check then names it).
    [[nodiscard]] bool ReleaseNetPorts(const CCF::ITF::PortListC& ports);

    void visitRS232(CCF::ITF::RS232ProxyC* proxy) override;
    void visitHazel(CCF::ITF::HazelProxyC* proxy) override;
    void visitZeissRec500(CCF::ITF::ZeissRec500ProxyC* proxy) override;
    void visitGeodimeter(CCF::ITF::GeodimeterProxyC* proxy) override;
    void visitSokkiaSDR33(CCF::ITF::SokkiaSDR33ProxyC* proxy) override;
    void visitArvenaSpruce(CCF::ITF::ArvenaSpruceProxyC* proxy) override;
    void visitRadio(CCF::ITF::RadioProxyC* proxy) override;
    void visitPacCrestRadio(CCF::ITF::PacCrestRadioProxyC* proxy) override;
    void visitSat3ASRadio(CCF::ITF::Sat3ASRadioProxyC* proxy) override;
    void visitSat2ASxRadio(CCF::ITF::Sat2ASxRadioProxyC* proxy) override;
    void visitSat2ASxeRadio(CCF::ITF::Sat2ASxeRadioProxyC* proxy) override;
    void visitPacCrRFMRadio(CCF::ITF::PacCrRFMRadioProxyC* proxy) override;
    void visitATRXM500Radio(CCF::ITF::ATRXM500RadioProxyC* proxy) override;
    void visitPhone(CCF::ITF::PhoneProxyC* proxy) override;
    void visitPhoneUS(CCF::ITF::PhoneUSProxyC* proxy) override;
    void visitRelaygate(CCF::ITF::RelaygateProxyC* proxy) override;
    void visitNetPortDevice(CCF::ITF::NetPortDeviceProxyC* proxy) override;
    void visitHiddenPoint(QCF::ITF::HiddenPointProxyC* proxy) override;
    void visitMeteo(QCF::ITF::MeteoProxyC* proxy) override;
    void visitMeteoMet3A(QCF::ITF::Met3ProxyC* proxy) override;
    void visitTilt(QCF::ITF::TiltProxyC* proxy) override;
    void visitTiltMD900T(QCF::ITF::TiltMD900TProxyC* proxy) override;
    void visitTiltDMCSX(QCF::ITF::TiltDMCSXProxyC* proxy) override;

private:
    // Who holds the port, as Execute finds them.
    struct UsersT;

    // The visited device in the base, and the fit: `suited` (a null proxy
    // never suits) gives `fit`, anything else FIT_NOT_SUITED.
    void Fit(CCF::ITF::DeviceProxyC* proxy, bool suited, long fit = FIT_SUITS);
    bool KindIn(std::initializer_list<unsigned> kinds) const;
    void FindUsers(unsigned long mask, UsersT& users);
    // How SwitchOffUsers treats the users of one port.
    struct SwitchOffT {
        unsigned char port = 0;
        // Freeing the checked port: the real-time mode goes to none and an
        // internet holder gives up the network ports too. Otherwise (the
        // network release) each real-time entry goes alone and the internet
        // stays.
        bool freeing = false;
        // The sensor stays on and only its notification gives way.
        bool keepSensor = false;
        // The new use is a notification: notifications share the port.
        bool notificationsStay = false;
    };

    // Switches the users of the mask off; false when an item refused.
    [[nodiscard]] bool FreePort(unsigned long mask, const UsersT& users);
    // Switches the users of `mask` on a port off, each item stored as it
    // goes; an item that cannot be read is not stored (its defaults would
    // replace the set's). False when an item refused.
    [[nodiscard]] bool SwitchOffUsers(unsigned long mask, const SwitchOffT& how);
    // Shows that the user `nameTok` stays on the port (an error box);
    // answers RESULT_KEPT.
    long Refused(unsigned short nameTok);
    // Records the first item that refused to be switched off.
    [[nodiscard]] bool Stored(bool stored, unsigned short nameTok);

    unsigned short m_usRefusedTok = 0;
    PortUsersSnapshotC m_before;
};

} // namespace GBL
