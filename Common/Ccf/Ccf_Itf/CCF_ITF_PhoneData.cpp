/*
 * Sets the phones' default modem commands and fixes the order in which their settings go through a
 * record archive. Each fields method runs that of its base class first, so a record goes from the
 * general settings to the particular ones. The version in the phone block decides whether the GPRS
 * parts are present.
 */
#include "Ccf/Ccf_Itf/CCF_ITF_PhoneData.h"

#include "Ccf/CCF_RecordArchive.h"
#include "Cpi/CPI_ResultCodes.h"

#include <initializer_list>

namespace CCF::ITF {

namespace {

constexpr unsigned char PHONE_VERSION = 5;
// Version 4 had no GPRS: no flag bit 5 and no APN or internet commands.
constexpr unsigned char PHONE_VERSION_NO_GPRS = 4;

} // namespace

PhoneDataC::PhoneDataC()
{
    setBaudRate(9600);
    setOptLocal(false);
    setAutoConnect(false);
    // Each ^M is stored as two characters, a caret and a letter, not as a control character.
    setCommandInit1("AT&FE0Q0V1X4S0=1^MAT+CMEE=0^MAT&W0^M");
    setCommandInit2("AT+CBST=^S,0,^C^M");
    setCommandDial("ATD^#^M");
    setCommandHangup("ATH^M");
    setCommandEscape("~~~~+++");
    setCommandOnline("ATO^M");
}

void PhoneDataC::setStationName(const char16_t* name)
{
    unsigned short i = 0;
    for (; i < STATION_NAME_LENGTH - 1 && name[i] != u'\0'; ++i) {
        m_stationName[i] = name[i];
    }
    for (; i < STATION_NAME_LENGTH; ++i) {
        m_stationName[i] = u'\0';
    }
}

long PhoneDataC::fields(RecordArchiveC& archive)
{
    long rc = CnnctDevDataC::fields(archive);
    unsigned char version = PHONE_VERSION;
    if (rc == CPI::RC_OK) {
        rc = blockHeader(archive, version);
    }
    // Refuses other versions before any phone setting is touched; the base class's fields have
    // already gone through by then.
    if (rc == CPI::RC_OK && version != PHONE_VERSION && version != PHONE_VERSION_NO_GPRS) {
        rc = CPI::RC_NOTOK;
    }
    if (rc != CPI::RC_OK) {
        return rc;
    }
    const bool withGprs = version == PHONE_VERSION;
    archive.flagBits({&m_expectPrefix, &m_cmdWithQMark, &m_expectStrictPrefix, &m_checkDCD, &m_missingSimPinOk,
                      withGprs ? &m_gprsCmdValidity : nullptr});
    archive.fieldAs<uint32_t>(m_speedValue);
    archive.field(m_phoneType);
    archive.field(m_connectionElement);
    archive.text(m_pin);
    archive.text(m_puk);
    if (withGprs) {
        // The list holds plain pointers, which do not carry the array length, so each array named
        // must be TEXT_SIZE long. With version 4 these texts keep the values they had.
        for (char* text : {m_apn, m_init1I, m_init2I, m_dialI}) {
            archive.text(text, TEXT_SIZE);
        }
    }
    for (char* text : {m_init1, m_init2, m_dial, m_hangup, m_online, m_userCommand}) {
        archive.text(text, TEXT_SIZE);
    }
    archive.text(m_stationName);
    // Comes after the station name, apart from the other commands; moving it would change the
    // record layout.
    archive.text(m_escape);
    return CPI::RC_OK;
}

PhoneUSDataC::PhoneUSDataC()
{
    // Runs after the PhoneDataC constructor, so the dial, hangup, escape and online commands set
    // there stay.
    setCommandInit1("AT&FE0Q0V1X4S0=0^MAT*ECTS=^B,^A,^T,4^MAT+FLO=2^M");
    setCommandInit2("AT+COS=4,1,2,0^MAT+CTA=1,1,2,0^M");
    setCommandInit1I("");
    setCommandInit2I("");
    setCommandDialI("");
}

long PhoneUSDataC::fields(RecordArchiveC& archive)
{
    return block(archive, PhoneDataC::fields(archive), 2, [&] {
        archive.field(m_burstClass);
        archive.field(m_ampsClass);
        archive.field(m_tdma800Class);
    });
}

} // namespace CCF::ITF
