#pragma once

#include <QObject>

class QDialog;
class QLabel;

namespace hrl {

class VLTextView;

// The About window: the program's name and version, the version of its locations data, the
// copyright line and the about text under the program's icon, with buttons to the maker's
// web site and support mail. Filled the first time it is shown; every showing brings it to
// the front, and a showing after it was closed starts again at its smallest size, scrolled
// to the top.
class AboutController : public QObject {
    Q_OBJECT
public:
    explicit AboutController(QObject* parent = nullptr);
    ~AboutController() override;

    void orderFront();
    void onEmailSupport();
    void onVelloraWebSite();

    QDialog* window() const { return m_window; }
    QLabel* version() const { return m_version; }
    QLabel* copyright() const { return m_copyright; }
    QLabel* locationsVersion() const { return m_locationsVersion; }
    VLTextView* aboutText() const { return m_aboutText; }

private:
    void fill();

    QDialog* m_window;
    QLabel* m_version;
    QLabel* m_copyright;
    QLabel* m_locationsVersion;
    VLTextView* m_aboutText;
};

} // namespace hrl
