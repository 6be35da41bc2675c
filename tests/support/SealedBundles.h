#pragma once

#include "platform/plist/Value.h"

#include <QByteArray>
#include <QMap>
#include <QString>

namespace hrl::test {

// A throwaway Ed25519 key made with openssl for one test process.
struct SealingKey {
    QString pemPath;
    QByteArray rawPublicKey;
};
SealingKey makeSealingKey(const QString& directory);

// Seals `bundle` with the maker's tool; false when the tool refused.
bool sealBundle(const QString& bundle, const SealingKey& key,
                const QString& identifier = QStringLiteral("com.vellora.Horalith4.updates"));

// A locations update bundle: "Contents/Info.plist" with the three locations keys (an empty
// minimum is left out), and property lists in "Contents/Resources" by name.
void writeUpdateBundle(const QString& bundle, const QString& type, const QString& version,
                       const QString& minAppVersion, const QMap<QString, Value>& resources = {});

} // namespace hrl::test
