#pragma once

// An opener that records what it was asked to open instead of opening it, installed for
// its lifetime.

#include "platform/desktop/Opener.h"

namespace hrl::test {

struct RecordingOpener final : Opener {
    RecordingOpener() { setOpener(this); }
    ~RecordingOpener() override { setOpener(nullptr); }
    RecordingOpener(const RecordingOpener&) = delete;
    RecordingOpener& operator=(const RecordingOpener&) = delete;
    bool openUrl(const QString& url) override {
        urls << url;
        return opens;
    }
    bool startProgram(const QStringList& argv) override {
        programs << argv;
        return true;
    }
    QStringList urls;
    bool opens = true; // false: as on a desktop with no program for the URL
    QList<QStringList> programs;
};

} // namespace hrl::test
