/*
 * Shows alerts through a replaceable presenter, with Qt message boxes as the default. Both ways of
 * showing one build the same box and report the choice as an index into the alert's buttons. The
 * modal way waits for the answer and returns it, while the sheet way returns at once and passes it
 * to a callback.
 */
#include "platform/desktop/Alerts.h"

#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace hrl {

namespace {

// Builds the box; the index of each button is kept in its "alertIndex" property.
QMessageBox* makeBox(QWidget* parent, const Alert& alert) {
    auto* box = new QMessageBox(parent);
    box->setIcon(alert.kind == Alert::Kind::Question ? QMessageBox::Question
                                                     : QMessageBox::Warning);
    box->setWindowTitle(QApplication::applicationDisplayName());
    box->setText(alert.title);
    // Has to come before the loop below, because the label for this text does not exist until it
    // is set.
    box->setInformativeText(alert.message);
    // A city named "<b>x</b>" shows its brackets: no label of the box reads markup.
    for (QLabel* label : box->findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    const QStringList buttons = alert.buttons.isEmpty() ? QStringList{QStringLiteral("OK")} : alert.buttons;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        // Three buttons get the accept, action and reject roles in turn. A single button gets the
        // accept role and is both the default and the escape button.
        const auto role = i == 0 ? QMessageBox::AcceptRole
                          : i == buttons.size() - 1 ? QMessageBox::RejectRole
                                                    : QMessageBox::ActionRole;
        // The box may arrange buttons by role to suit the platform, so the index is stored on the
        // button and not taken from its position.
        QPushButton* b = box->addButton(buttons[i], role);
        b->setProperty("alertIndex", int(i));
        if (i == 0)
            box->setDefaultButton(b);
        if (i == buttons.size() - 1)
            box->setEscapeButton(b);
    }
    return box;
}

// With no clicked button the escape button, the last one, stands in for it, so dismissing a box of
// three yields 2.
int chosenIndex(const QMessageBox* box) {
    const QAbstractButton* clicked = box->clickedButton();
    if (!clicked && box->escapeButton())
        clicked = box->escapeButton();
    return clicked ? clicked->property("alertIndex").toInt() : 0;
}

class MessageBoxPresenter final : public AlertPresenter {
public:
    int runModal(const Alert& alert) override {
        QMessageBox* box = makeBox(nullptr, alert);
        box->setWindowModality(Qt::ApplicationModal);
        box->exec();
        // Read before the box is deleted, since the buttons belong to it.
        const int index = chosenIndex(box);
        delete box;
        return index;
    }

    void beginSheet(QWidget* window, const Alert& alert, std::function<void(int)> done) override {
        QMessageBox* box = makeBox(window, alert);
        box->setWindowModality(window ? Qt::WindowModal : Qt::ApplicationModal);
        box->setAttribute(Qt::WA_DeleteOnClose);
        // The callback is moved into the connection, so it outlives this call and goes away with
        // the box. An empty one is allowed.
        QObject::connect(box, &QMessageBox::finished, box, [box, done = std::move(done)](int) {
            if (done)
                done(chosenIndex(box));
        });
        box->open();
    }

    void beep() override { QApplication::beep(); }
};

MessageBoxPresenter gMessageBoxes;
AlertPresenter* gPresenter = nullptr;

} // namespace

// Chosen anew at each call, so a replacement takes effect at once and setting null brings the
// message boxes back.
AlertPresenter& alertPresenter() { return gPresenter ? *gPresenter : gMessageBoxes; }

// Only the pointer is kept: the caller still owns the presenter and must reset this before
// destroying it.
void setAlertPresenter(AlertPresenter* presenter) { gPresenter = presenter; }

} // namespace hrl
