#pragma once
// The text side of a port's output: completes sentences whose body the
// message printers have put into a work buffer ("$" and header in front, a
// comma between, "*", two checksum digits, CR LF behind) and writes each
// finished sentence whole, with one write, to the port's writer and then to
// an optional second writer. No lock of its own: the callers serialise the
// output of a port.
namespace BSS::BIO {
class WriterC;
}

namespace OWI::NMEA {

class EncoderC {
public:
    // Work buffers of the body printers: most sentences, and those that
    // carry file, job or ring-buffer data or the system information.
    static constexpr unsigned short BUFFER_SIZE = 1000;
    static constexpr unsigned short LARGE_BUFFER_SIZE = 2800;
    // Where the body starts: behind "$PKVAR,XYZ," and behind "$GPXYZ," or "$TTXYZ,".
    static constexpr unsigned short MAKER_BODY_OFFSET = 11;
    static constexpr unsigned short TALKER_BODY_OFFSET = 7;
    // "*", two checksum digits, CR, LF.
    static constexpr unsigned short TRAILER_SIZE = 5;

    explicit EncoderC(BSS::BIO::WriterC* writer = nullptr) { init(writer); }

    // First writer `writer`, no second writer.
    void init(BSS::BIO::WriterC* writer);
    // Neither writer: the encoder writes nothing any more.
    void clear();
    void setSecondWriter(BSS::BIO::WriterC* writer) { m_second = writer; }

    // Complete a sentence whose body lies in `buffer` from the body offset
    // up to `bodyEnd`: with `makerHeader` "$PKVAR,<code>", otherwise
    // "$GP<code>"; the talker form puts "$<talker><code>" in front. Codes are
    // three letters, talkers two (longer ones are cut, shorter ones padded
    // in front with blanks, so the header always has its fixed length).
    // Return the sentence length, bodyEnd + 5, or 0 when that exceeds
    // `capacity` (nothing is changed then).
    static unsigned short frameSentence(const char* code, bool makerHeader, unsigned short bodyEnd, char* buffer,
                                        unsigned short capacity);
    static unsigned short frameTalkerSentence(const char* code, const char* talker, unsigned short bodyEnd,
                                              char* buffer, unsigned short capacity);

    // Write a finished sentence to the writers that are set, first writer
    // first; returns `length` (0 writes nothing).
    unsigned short writeSentence(const char* sentence, unsigned short length);
    // The acknowledgement of a text request: "$PKVAR,ACK,<code>,<result>"
    // with checksum and line end, written to the writers; returns its length.
    unsigned short sendAck(const char* code, unsigned char result);

private:
    BSS::BIO::WriterC* m_first = nullptr;
    BSS::BIO::WriterC* m_second = nullptr;
};

} // namespace OWI::NMEA
