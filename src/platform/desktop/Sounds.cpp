#include "platform/desktop/Sounds.h"

#include "platform/bundles/Bundle.h"
#include "platform/process/Logging.h"
#include "platform/process/SharedLibrary.h"

#include <canberra.h>

namespace hrl {

namespace {

#define HRL_CANBERRA_FUNCTIONS(X)                                                                  \
    X(ca_context_create) X(ca_context_destroy) X(ca_context_play) X(ca_strerror)

HRL_LIBRARY_FUNCTIONS(CanberraApi, libcanberra, "libcanberra.so.0", HRL_CANBERRA_FUNCTIONS)

// One libcanberra context for the program, opened (with the library) at the first sound. Playing is
// asynchronous: the call returns at once and the sound server mixes the file.
class CanberraPlayer final : public SoundPlayer {
public:
    ~CanberraPlayer() override {
        if (m_context)
            libcanberra().ca_context_destroy(m_context);
    }

    void play(const QString& name) override {
        const QString path = Bundle::mainBundle().pathForResource(name, QStringLiteral("wav"));
        if (path.isEmpty()) {
            qCWarning(lcPlatform, "No sound file for \"%s\"", qPrintable(name));
            return;
        }
        const CanberraApi& lib = libcanberra();
        if (!m_context && !m_failed) {
            if (!lib.error.isEmpty())
                qCInfo(lcPlatform, "Sounds are silent: %s", qPrintable(lib.error));
            if (!lib.error.isEmpty() || lib.ca_context_create(&m_context) != CA_SUCCESS) {
                m_context = nullptr;
                m_failed = true;
            }
        }
        if (!m_context)
            return;
        const int result =
            lib.ca_context_play(m_context, 0, CA_PROP_MEDIA_FILENAME, path.toLocal8Bit().constData(),
                                CA_PROP_EVENT_DESCRIPTION, name.toUtf8().constData(), nullptr);
        // Without a sound server there is nothing to hear: say so once.
        if (result != CA_SUCCESS && !m_reported) {
            m_reported = true;
            qCInfo(lcPlatform, "Sounds are silent: %s", lib.ca_strerror(result));
        }
    }

private:
    ca_context* m_context = nullptr;
    bool m_failed = false;
    bool m_reported = false;
};

SoundPlayer* gInstalled = nullptr;

} // namespace

SoundPlayer& soundPlayer() {
    static CanberraPlayer real;
    return gInstalled ? *gInstalled : real;
}

void setSoundPlayer(SoundPlayer* player) {
    gInstalled = player;
}

} // namespace hrl
