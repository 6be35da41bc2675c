#pragma once

#include <QString>
#include <QStringList>

namespace hrl {

// Where web pages, mail links and helper programs are opened. The real one hands URLs to
// the desktop (and, as the desktop tells it later, alerts when no program took one) and
// starts programs from an argument list (never through a shell); tests install one that
// records what was asked.
class Opener {
public:
    virtual ~Opener() = default;
    virtual bool openUrl(const QString& absoluteUrl) = 0;
    virtual bool startProgram(const QStringList& argv) = 0;
};

Opener& opener();
// Installs an opener (not owned); nullptr restores the real one.
void setOpener(Opener* opener);

// Opens `text` when it is an absolute URL; anything else opens nothing. True when opened;
// a URL no program takes is said in an alert.
bool openURLString(const QString& text);

// Tells the person that no program took `url` (no web browser, no mail program set up).
void alertCannotOpen(const QString& url);

} // namespace hrl
