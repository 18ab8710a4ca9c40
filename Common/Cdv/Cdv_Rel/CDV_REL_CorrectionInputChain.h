#pragma once
// The decoding chain of a correction input: the port's bytes go to the frame
// decoder, its frames to the message decoder and its messages to the
// format's processor. A replay may stand in for the frame decoder as the
// message decoder's source. The input's locals hold the chain after their
// port and guard it with their lock.
#include "Cdv/Cdv_Com/CDV_COM_InBetweenPort.h"

namespace CDV::REL {

template <class DecoderT, class HiDecoderT, class ProcessorT, class ReaderT>
class CorrectionInputChainT {
public:
    // `locals` is what the processor reports to.
    template <class LocalsT>
    CorrectionInputChainT(COM::InBetweenPortC& port, LocalsT* locals) : m_processor(locals), m_port(port)
    {
        m_port.attach(&m_decoder);
        m_decoder.attach(&m_hiDecoder);
        m_hiDecoder.attach(&m_processor);
    }

    ~CorrectionInputChainT()
    {
        m_hiDecoder.detach(&m_processor);
        source()->detach(&m_hiDecoder);
        m_port.detach(&m_decoder);
    }

    CorrectionInputChainT(const CorrectionInputChainT&) = delete;
    CorrectionInputChainT& operator=(const CorrectionInputChainT&) = delete;

    // Another frame source in place of the frame decoder (a replay); null
    // goes back to the decoder.
    void setSource(ReaderT* reader)
    {
        if (reader == m_outsideSource) {
            return;
        }
        source()->detach(&m_hiDecoder);
        (reader != nullptr ? reader : &m_decoder)->attach(&m_hiDecoder);
        m_outsideSource = reader;
    }

    DecoderT m_decoder;
    HiDecoderT m_hiDecoder;
    ProcessorT m_processor;

private:
    ReaderT* source() { return m_outsideSource != nullptr ? m_outsideSource : &m_decoder; }

    COM::InBetweenPortC& m_port;
    ReaderT* m_outsideSource = nullptr;
};

} // namespace CDV::REL
