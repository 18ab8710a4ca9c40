#pragma once
// The reader side of a port that leaves the reading to its reader task.
#include "Bss/Bss_Bio/BSS_BIO_Reader.h"

namespace BSS::HAL {

class ReaderTaskC;

class ActiveReadPortC : public BSS::BIO::ReaderC {
public:
    void attach(BSS::BIO::ReadConsumerC* consumer) override;
    void detach(BSS::BIO::ReadConsumerC* consumer) override;
    void detachWhileInCallback(BSS::BIO::ReadConsumerC* consumer) override;
    bool isActive() override;
    void discardRd() override;

    // Setting null while a task is held stops the task (waiting at most
    // 3000 ms) and kills it when it does not end.
    void setReaderTask(ReaderTaskC* task);
    ReaderTaskC* getReaderTask() const { return m_readerTask; }

    static constexpr long STOP_WAIT_MS = 3000;

private:
    friend class ReaderTaskC;
    ReaderTaskC* m_readerTask = nullptr;
};

} // namespace BSS::HAL
