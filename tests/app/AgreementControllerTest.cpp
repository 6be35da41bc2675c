// The end-user agreement window: agreeing, refusing, its text and fonts, saving as RTF.
#include "QtPrinters.h"
#include "RecordingAlerts.h"

#include "app/AgreementController.h"
#include "model/DefaultsKeys.h"
#include "model/Preferences.h"
#include "platform/bundles/Bundle.h"
#include "platform/plist/UserDefaults.h"

#include <QDialog>
#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <gtest/gtest.h>

namespace hrl {
namespace {

QString L(const char* key) { return Bundle::mainBundle().localizedString(key); }

// Runs the real agreement window against temporary preferences, with alerts recorded instead of
// shown. The global pointer is set in SetUp and cleared in TearDown, while prefs is still alive.
class AgreementWindowTest : public ::testing::Test {
protected:
    void SetUp() override { gPreferences = &prefs; }
    void TearDown() override { gPreferences = nullptr; }

    // Runs the window and presses the button titled `title` (or closes it) once it is up.
    void runAndPress(AgreementController& agreement, const QString& title) {
        // The timer is queued before orderFront because that call does not return until the window
        // is dismissed. The lambda captures the parameters by reference, which holds only because
        // it fires inside orderFront, while this frame still exists.
        QTimer::singleShot(0, [&] {
            if (title.isEmpty()) {
                agreement.window()->close();
                return;
            }
            for (QPushButton* b : agreement.window()->findChildren<QPushButton*>())
                if (b->text() == title)
                    b->click();
        });
        agreement.orderFront();
    }

    QTemporaryDir dir;
    UserDefaults defaults{"com.vellora.Horalith4", dir.path()};
    HRLPreferences prefs{defaults};
    test::RecordingAlerts alerts;
};

TEST_F(AgreementWindowTest, AgreeRecordsTheAcceptanceAndEverythingElseRefuses) {
    struct Row {
        QString button;
        bool accepted;
    };
    // The empty title takes the close path in runAndPress, so closing the window counts as
    // refusing, just like Disagree.
    for (const Row& r : {Row{L("Disagree"), false}, Row{QString(), false}, Row{L("Agree"), true}}) {
        // Clears the answer of the previous row, so an acceptance can come only from the button
        // pressed in this round.
        prefs.removeObjectForKey(key::SLAAccepted);
        AgreementController agreement(true);
        runAndPress(agreement, r.button);
        EXPECT_FALSE(agreement.window()->isVisible());
        EXPECT_EQ(prefs.boolForKey(key::SLAAccepted), r.accepted) << r.button.toStdString();
        EXPECT_TRUE(agreement.agreementText()->toPlainText().contains("License Agreement"));
        ASSERT_NE(agreement.printer(), nullptr) << "the printing library beside the program";
        EXPECT_EQ(agreement.printer()->pageMargins(), QMarginsF(72, 72, 72, 72));
    }
}

TEST_F(AgreementWindowTest, HelveticaReplacesTheFontsOnlyWhereInstalled) {
    QTextDocument doc;
    doc.setHtml("<p><span style=\"font-family:Serif; font-size:17px\"><b>Title</b> body</span></p>");
    // The copy is made from the HTML of doc, so both documents start equal and any later
    // difference comes from useHelvetica.
    QTextDocument untouched;
    untouched.setHtml(doc.toHtml());
    AgreementController::useHelvetica(untouched, {"DejaVu Sans"});
    EXPECT_EQ(untouched.toHtml(), doc.toHtml());

    AgreementController::useHelvetica(doc, {"DejaVu Sans", "Helvetica"});
    int runs = 0;
    // Walks the fragments of the first block. Bold "Title" and plain " body" differ in format, so
    // they stay two fragments and runs ends at 2; a font change that flattened the formats would
    // merge them.
    for (auto it = doc.begin().begin(); !it.atEnd(); ++it, ++runs) {
        const QFont font = it.fragment().charFormat().font();
        EXPECT_EQ(font.families().value(0), "Helvetica");
        EXPECT_EQ(font.pixelSize(), 17);
        EXPECT_EQ(font.bold(), it.fragment().text() == "Title");
    }
    EXPECT_EQ(runs, 2);
}

TEST_F(AgreementWindowTest, SavesTheTextAsRtfAndNamesThePathWhenThatFails) {
    AgreementController agreement(true);
    // Fills the text without running the window, so no button press has to be queued.
    agreement.fillText({});
    const QString path = dir.filePath("Agreement.rtf");
    ASSERT_TRUE(agreement.saveToPath(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray rtf = file.readAll();
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_TRUE(rtf.contains("\\b Horalith End-User License Agreement}"));
    // RTF writes a character outside ASCII as its decimal code, here 8220 and 8221 for the curly
    // quotes, followed by a substitute for readers without Unicode, here a question mark.
    EXPECT_TRUE(rtf.contains("\\u8220?the Software\\u8221?")); // “the Software”
    EXPECT_TRUE(alerts.sheets.isEmpty());

    // The parent folders do not exist, so the file cannot be created and the save has to report
    // the full path in a sheet.
    const QString nowhere = dir.filePath("missing/folder/Agreement.rtf");
    EXPECT_FALSE(agreement.saveToPath(nowhere));
    ASSERT_EQ(alerts.sheets.size(), 1);
    EXPECT_EQ(alerts.sheets[0].title, L("Save"));
    EXPECT_TRUE(alerts.sheets[0].message.contains(nowhere));
    EXPECT_EQ(alerts.sheets[0].buttons, QStringList{L("OK")});
}

TEST_F(AgreementWindowTest, WithoutTheResourceTheTextIsEmptyAndNothingIsSaved) {
    const QString real = Bundle::mainBundle().bundlePath();
    QTemporaryDir empty;
    // The main bundle path is shared by the whole process. It is put back right after fillText,
    // before the checks, so that later string lookups and other tests find the real resources.
    Bundle::setMainBundlePath(empty.path());
    AgreementController agreement(true);
    agreement.fillText({});
    Bundle::setMainBundlePath(real);
    EXPECT_TRUE(agreement.agreementText()->toPlainText().isEmpty());
    // Empty text is refused before a file is left behind, and the refusal shows one sheet.
    EXPECT_FALSE(agreement.saveToPath(dir.filePath("empty.rtf")));
    EXPECT_FALSE(QFile::exists(dir.filePath("empty.rtf")));
    EXPECT_EQ(alerts.sheets.size(), 1);
}

} // namespace
} // namespace hrl
