#pragma once

#include <QString>
#include <QStringList>

namespace hrl {

// Where web pages, mail links and helper programs are opened. The real one hands URLs to
// the desktop and starts programs from an argument list (never through a shell); tests
// install one that records what was asked.
class Opener {
public:
    virtual ~Opener() = default;
    virtual bool openUrl(const QString& absoluteUrl) = 0;
    virtual bool startProgram(const QStringList& argv) = 0;
};

Opener& opener();
// Installs an opener (not owned); nullptr restores the real one.
void setOpener(Opener* opener);

// Opens `text` when it is an absolute URL; anything else opens nothing. True when opened.
bool openURLString(const QString& text);

} // namespace hrl
