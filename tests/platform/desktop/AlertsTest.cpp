// The real alert presenter: what its message boxes show and answer.
#include "platform/desktop/Alerts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QWidget>
#include <gtest/gtest.h>

namespace hrl {
namespace {

// Opens alerts as message boxes over a bare widget and checks their texts, icon and answers.
// openBox() starts the sheet and finds the box among the window's children, so it returns null if
// none was made. The callback stores the pressed button's index in *answer, which must outlive the
// box; tests start it at -1 to tell "no answer" from index 0.
QMessageBox* openBox(QWidget& window, const Alert& alert, int* answer) {
    alertPresenter().beginSheet(&window, alert, [answer](int index) { *answer = index; });
    return window.findChild<QMessageBox*>();
}

TEST(Alerts, TypedNamesShowAsTypedAndTheButtonAnswersItsIndex) {
    QWidget window;
    window.show();
    int answer = -1;
    QMessageBox* box = openBox(window,
                               {QStringLiteral("Delete “<b>x</b>”?"),
                                QStringLiteral("<i>Paris</i> & <br>Lyon"),
                                {QStringLiteral("Delete"), QStringLiteral("Cancel")}},
                               &answer);
    ASSERT_NE(box, nullptr);
    QStringList shown;
    for (const QLabel* label : box->findChildren<QLabel*>()) {
        if (label->text().isEmpty())
            continue; // the icon
        // Left to detect the format itself, a QLabel would render "<b>x</b>" as bold text and the
        // typed tags would vanish.
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        shown << label->text();
    }
    EXPECT_EQ(shown, (QStringList{"Delete “<b>x</b>”?", "<i>Paris</i> & <br>Lyon"}));
    EXPECT_EQ(box->icon(), QMessageBox::Warning);
    // Found by its text, as platforms order buttons differently. The answer follows the alert's
    // own list, where "Cancel" is second, index 1.
    for (QAbstractButton* button : box->buttons())
        if (button->text() == QStringLiteral("Cancel"))
            button->click();
    EXPECT_EQ(answer, 1);
}

TEST(Alerts, ANeutralQuestionShowsTheQuestionIcon) {
    QWidget window;
    int answer = -1;
    QMessageBox* box = openBox(
        window, {QStringLiteral("Check?"), {}, {QStringLiteral("Yes")}, Alert::Kind::Question},
        &answer);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    box->defaultButton()->click();
    EXPECT_EQ(answer, 0);
}

} // namespace
} // namespace hrl
