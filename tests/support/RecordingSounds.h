#pragma once

#include "platform/desktop/Sounds.h"

#include <QStringList>

namespace hrl::test {

// Installed for its lifetime: the sounds the program plays, by name, instead of their sound.
struct RecordingSounds final : SoundPlayer {
    QStringList played;
    RecordingSounds() { setSoundPlayer(this); }
    ~RecordingSounds() override { setSoundPlayer(nullptr); }
    void play(const QString& name) override { played << name; }
};

} // namespace hrl::test
