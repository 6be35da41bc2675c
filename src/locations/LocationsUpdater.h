#pragma once

#include "model/LocationsBundle.h"
#include "platform/plist/Value.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace hrl {

class Bundle;
class LogController;

// The locations update of each start: installs a staged update bundle, picks the newest
// locations data this application may use, applies the update blocks between the version
// already applied and that target with a progress window and then the update log, records
// the version in "LocationsVersions" and sets gLocationsBundle. The settings reach the
// defaults file once, after the run.
class LocationsUpdater final : public LocationsUpdateEngine {
public:
    LocationsUpdater();
    ~LocationsUpdater() override;

    bool updateLocations(HRLPreferences& preferences) override;

    // The installed update bundle kept by the last run, or null.
    Bundle* updateBundle() const { return m_updateBundle.get(); }

    // Seams: the application bundle and version (the main bundle's by default), the wait at
    // each change of kind (a quarter second), and what a test does with the log window.
    void setApplicationBundle(Bundle* bundle) { m_appBundle = bundle; }
    void setApplicationVersion(const QString& version) { m_appVersion = version; }
    void setPause(std::function<void(int milliseconds)> pause) { m_pause = std::move(pause); }
    void setLogSetup(std::function<void(LogController&)> setup) { m_logSetup = std::move(setup); }
    using DirectoryMover =
        std::function<bool(const QString& from, const QString& to, QString* error)>;
    void setDirectoryMover(DirectoryMover mover) { m_move = std::move(mover); }

    // The blocks of `blocks` with lower < Version < upper (an empty bound is open).
    static qsizetype addUpdates(const Array& blocks, Array& queue, const QString& kind,
                                const QString& minVersion, const QString& maxVersion);

private:
    struct Entry {
        QString kind;
        Array records;
        const Bundle* bundle;
    };
    void installStagedBundle(const QString& type, const QString& appVersion,
                             const QStringList& inUse);
    qsizetype collect(HRLPreferences& preferences, QList<Entry>& queue, const QString& instV,
                      const QString& appV, bool bundleKept);
    void apply(HRLPreferences& preferences, QList<Entry>& queue, qsizetype total);
    void discardUpdateBundle(const QString& type);

    Bundle* m_appBundle = nullptr;
    QString m_appVersion;
    std::unique_ptr<Bundle> m_updateBundle;
    std::function<void(int)> m_pause;
    std::function<void(LogController&)> m_logSetup;
    DirectoryMover m_move;
};

} // namespace hrl
