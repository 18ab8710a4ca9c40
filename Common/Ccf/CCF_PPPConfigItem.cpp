/*
 * Builds the settings of one PPP link from its two bases and its own members, and moves them
 * through a record archive in one fixed order for both directions.
 */
#include "Ccf/CCF_PPPConfigItem.h"

#include "Ccf/CCF_RecordArchive.h"
#include "os/FixedText.h"

#include <algorithm>
#include <cstring>

namespace CCF {

namespace {
// A text behind the size of its field; at most TEXT_LENGTH characters of a
// stored field are kept.
void sizedText(RecordArchiveC& archive, char (&text)[PPPConfigItemC::TEXT_LENGTH + 1])
{
    uint8_t size = sizeof text;
    archive.field(size);
    if (!archive.isReading()) {
        archive.text(text);
        return;
    }
    // Large enough for whatever the one-byte size can announce, up to 255.
    char stored[UINT8_MAX] = {};
    // The announced size is consumed in full, even beyond the 50 characters kept, so that the next
    // field starts at its right place.
    archive.bytes(stored, size);
    if (archive.isOk()) {
        const size_t kept = strnlen(stored, std::min<size_t>(size, PPPConfigItemC::TEXT_LENGTH));
        std::memcpy(text, stored, kept);
        text[kept] = '\0';
    }
}
} // namespace

PPPConfigItemC::PPPConfigItemC()
    : NetConfigItemC(DEFAULT_LOCAL_ADDRESS), m_uiPeerAddress(toAddress(DEFAULT_PEER_ADDRESS))
{
    setPort(DEFAULT_PORT);
}

void PPPConfigItemC::setDefault()
{
    *this = PPPConfigItemC();
}

void PPPConfigItemC::fields(RecordArchiveC& archive)
{
    // Both bases have a fields method, so each call names its base.
    InterfConfigItemC::fields(archive);
    NetConfigItemC::fields(archive);
    archive.flagBits({&m_bDynamicAddresses});
    archive.flagBits({&m_bFixedPeer});
    archive.field(m_uiPeerAddress);
    sizedText(archive, m_szUserName);
    sizedText(archive, m_szPassword);
}

void PPPConfigItemC::setUserName(const char* name)
{
    OS::copyText(m_szUserName, name);
}

void PPPConfigItemC::setPassword(const char* password)
{
    OS::copyText(m_szPassword, password);
}

} // namespace CCF
