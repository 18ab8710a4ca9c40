#pragma once
// The reader side of a request decoder: hands each decoded request to every
// attached outside-world consumer, in attachment order, under the consumer
// list's read lock. Other consumers on the list (receiver-message consumers
// attached for a terminal) get the receiver messages only.
#include "Cio/CIO_ConsumerList.h"
#include "Cio/Cio_Qx2/CIO_QX2_RxHiReader.h"
#include "Owi/OWI_HiConsumer.h"

#include <utility>

namespace OWI {

class HiReaderC : public CIO::QX2::RxHiReaderC {
public:
    // Calls `operation` with the arguments on every outside-world consumer.
    template <class... Params, class... Args>
    void provide(void (HiConsumerC::*operation)(Params...), Args&&... args)
    {
        CIO::deliverToConsumers<CIO::QX2::RxHiConsumerC>(consumers(), [&](CIO::QX2::RxHiConsumerC& c) {
            if (auto* consumer = dynamic_cast<HiConsumerC*>(&c)) {
                (consumer->*operation)(std::forward<Args>(args)...);
            }
        });
    }
};

} // namespace OWI
