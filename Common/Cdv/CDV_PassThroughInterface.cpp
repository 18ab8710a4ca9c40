/*
 * Forwards the bytes read on one port to a set of target writers. The consumer attached to the
 * reader hands each chunk to pass, which cuts it into pieces, flips the top bit of each byte if
 * asked, and writes each piece to the targets. Reader, own writer and targets are changed under
 * the mutex that pass holds while writing, so a change waits until the chunk is through.
 */
#include "Cdv/CDV_PassThroughInterface.h"

#include "Bss/Bss_Bio/BSS_BIO_Reader.h"
#include "Bss/Bss_Bio/BSS_BIO_Writer.h"
#include "Bss/Bss_Tsk/SYS_Panic.h"

#include <algorithm>

namespace CDV {

PassThroughReadConsumerC::PassThroughReadConsumerC(PassThroughInterfaceC* interface)
    : ReadConsumerC(BSS::BIO::ReadLimitsC(1, -1)), m_interface(interface)
{
    if (m_interface == nullptr) {
        SYS_PANIC("poPassThroughInterf", 0, 0);
    }
}

void PassThroughReadConsumerC::procReadData(const unsigned char* data, unsigned short length)
{
    if (m_interface != nullptr) {
        m_interface->pass(data, length);
    }
}

PassThroughInterfaceC::PassThroughInterfaceC() : InterfaceBaseC(INTERFACE_TYPE), m_consumer(this) {}

PassThroughInterfaceC::~PassThroughInterfaceC()
{
    // Detaches the consumer, a member of this object, before it is destroyed; otherwise the reader
    // would keep a pointer to it.
    setReader(nullptr);
}

void PassThroughInterfaceC::setReader(BSS::BIO::ReaderC* reader)
{
    BSS::TSK::GuardC guard(m_mutex);
    if (m_reader != nullptr) {
        m_reader->detach(&m_consumer);
    }
    m_reader = reader;
    if (m_reader != nullptr) {
        m_reader->attach(&m_consumer);
    }
}

void PassThroughInterfaceC::setWriter(BSS::BIO::WriterC* writer)
{
    BSS::TSK::GuardC guard(m_mutex);
    m_ownWriter = writer;
}

void PassThroughInterfaceC::setWriterN(unsigned char n, BSS::BIO::WriterC* writer)
{
    // An index past the table is ignored without notice.
    if (n >= TARGET_COUNT) {
        return;
    }
    BSS::TSK::GuardC guard(m_mutex);
    m_targets[n] = writer;
}

void PassThroughInterfaceC::pass(const unsigned char* data, unsigned short length)
{
    // The whole chunk goes on, in pieces of the copy buffer's size.
    unsigned char piece[PIECE_SIZE];
    const bool invert = m_invertMsb;
    BSS::TSK::GuardC guard(m_mutex);
    for (unsigned short done = 0; done < length;) {
        const unsigned short count = std::min<unsigned short>(PIECE_SIZE, static_cast<unsigned short>(length - done));
        const unsigned char* bytes = data + done;
        if (invert) {
            // Turns 0x41 into 0xC1 and back again; the result goes into the copy because the
            // reader's data is const.
            std::transform(bytes, bytes + count, piece, [](unsigned char b) { return static_cast<unsigned char>(b ^ 0x80); });
            bytes = piece;
        }
        for (BSS::BIO::WriterC* target : m_targets) {
            // Skips empty entries and the port's own writer, so data is not echoed to where it
            // came from.
            if (target != nullptr && target != m_ownWriter) {
                // A target that refuses loses this piece; the others
                // still get it.
                (void)target->write(bytes, count);
            }
        }
        done = static_cast<unsigned short>(done + count);
    }
}

} // namespace CDV
