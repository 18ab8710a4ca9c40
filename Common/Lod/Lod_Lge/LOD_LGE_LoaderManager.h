#pragma once
// Drives one upload: creates a loader per physical object through its
// factory, hands it the header and the numbered body blocks, and spends a
// try on every refusal; when no try remains the upload is cancelled.
#include <cstdint>

namespace LOD::LGE {

class BaseLoaderC;
class BaseLoaderFactoryC;

class LoaderManagerC {
public:
    enum StateT : uint16_t { STATE_IDLE = 0, STATE_READY = 1, STATE_LOADING = 2 };

    LoaderManagerC() = default;
    ~LoaderManagerC();
    LoaderManagerC(const LoaderManagerC&) = delete;
    LoaderManagerC& operator=(const LoaderManagerC&) = delete;

    // Without a factory the upload cannot run: the panic is reported and the
    // upload refused with RC_NOTINIT, the manager staying idle.
    [[nodiscard]] long startUpload(signed char tries);
    [[nodiscard]] long startLoader(const unsigned char* header);
    bool isVeto();
    [[nodiscard]] long loadData(unsigned char* data, unsigned long length, unsigned long block);
    [[nodiscard]] long finishPhyObjLoad();
    [[nodiscard]] long finishUpload();
    void cancelUpload();
    void setFactory(BaseLoaderFactoryC* factory) { m_factory = factory; }

    StateT getState() const { return m_state; }
    signed char getRemainingTries() const { return m_remainingTries; }
    uint32_t getBlockCount() const { return m_blockCount; }

private:
    // Spends a try; 0x3200007 (upload cancelled) when none remains, else
    // `refusal`.
    [[nodiscard]] long stopLoaderTries(long refusal);
    [[nodiscard]] long refuseState();
    void releaseLoader();

    StateT m_state = STATE_IDLE;
    signed char m_tries = 0;
    signed char m_remainingTries = 0;
    BaseLoaderFactoryC* m_factory = nullptr;
    BaseLoaderC* m_loader = nullptr;
    uint32_t m_blockCount = 0;
};

} // namespace LOD::LGE
