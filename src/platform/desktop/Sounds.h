#pragma once

#include <QString>

namespace hrl {

// Where the program's short sounds go, by the name of one of its own sound files among the
// bundle's resources ("Pop" plays Pop.wav). The real player hands them to the desktop's sound
// server and stays silent without one; tests install one that records what was played.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void play(const QString& name) = 0;
};

SoundPlayer& soundPlayer();
// Installs a player (not owned); nullptr restores the real one.
void setSoundPlayer(SoundPlayer* player);

} // namespace hrl
