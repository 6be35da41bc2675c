/*
 * Makes Return and Enter click a window's default button. In a dialog, setting the default flag is
 * enough; any other window gets one event filter, owned by the window, that looks up the visible
 * default button at each key press.
 */
#include "controls/DefaultButton.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>

namespace hrl {

namespace {

QList<QPushButton*> ownButtons(QWidget& window) {
    QList<QPushButton*> own;
    // findChildren also descends into child windows, such as a dialog parented to this one; their
    // buttons are left out.
    for (QPushButton* b : window.findChildren<QPushButton*>())
        if (b->window() == &window)
            own << b;
    return own;
}

// A dialog presses its default button itself; a plain window needs this filter, which sees
// the keys that none of its controls took.
class ReturnPressesDefault final : public QObject {
public:
    static constexpr const char* kName = "returnPressesDefault";

    explicit ReturnPressesDefault(QWidget& window) : QObject(&window), m_window(window) {
        setObjectName(QLatin1String(kName));
        window.installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_window || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // The keypad's Enter arrives with KeypadModifier set, so that one modifier is let through
        // for it.
        const bool plain = key->modifiers() == Qt::NoModifier ||
                           (key->modifiers() == Qt::KeypadModifier && key->key() == Qt::Key_Enter);
        if (!plain || (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter))
            return false;
        for (QPushButton* b : ownButtons(m_window))
            if (b->isDefault() && b->isVisible()) {
                // The key is consumed even when the button is disabled, so nothing further handles
                // it.
                if (b->isEnabled())
                    b->click();
                return true;
            }
        return false;
    }

private:
    QWidget& m_window;
};

} // namespace

void makeDefaultButton(QWidget& window, QPushButton& button) {
    // In a dialog an auto-default button becomes the default when it gets the focus, which would
    // take Return away from the chosen one.
    for (QPushButton* b : ownButtons(window))
        b->setAutoDefault(false);
    button.setDefault(true);
    // The filter is found again by its object name, so a second call for another view's button
    // does not install a second one, which could click twice.
    if (!qobject_cast<QDialog*>(&window) &&
        !window.findChild<QObject*>(QLatin1String(ReturnPressesDefault::kName),
                                    Qt::FindDirectChildrenOnly))
        new ReturnPressesDefault(window);
}

} // namespace hrl
