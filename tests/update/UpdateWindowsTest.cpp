// The result window for each stored result, its size, its choices and its release notes;
// the download window's states.
#include "UpdateFixture.h"

#include "platform/bundles/Bundle.h"
#include "platform/text/TextFormat.h"
#include "update/UpdateWindow.h"
#include "update/VLUpdateProgressController.h"
#include "update/VLUpdateResultController.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextBrowser>

namespace hrl {
namespace {

// Looks the expected text up by key in the main bundle, so the tests pin the key and its arguments
// and not the wording.
QString L(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}

class UpdateWindows : public test::UpdateFixture {
protected:
    VLSoftwareUpdater updater{defaults};
    UpdateWindows() { updater.setFacts(facts()); }

    // Every fact goes into the updater before the controller is built, because the tests read
    // title, message and buttons straight after construction. Tests that need a staged locations
    // update must put it on disk before calling this.
    std::unique_ptr<VLUpdateResultController> open(qint64 code, const QString& newV = "4.2") {
        updater.setUpdateResult(code);
        updater.setNewVersion(newV);
        updater.setNewLocationsVersion("4.1");
        updater.setMinSystemVersion("9.0");
        // 3.9 is neither "4.2" nor empty, the two values the result table expects afterwards, so a
        // window that left the stored version alone would fail.
        updater.setSkipVersion("3.9"); // whatever was skipped before
        return std::make_unique<VLUpdateResultController>(updater, Dict{});
    }
    // Flattens the menu into numbers in display order, with 0 for a separator: {3, 0, 4, 5} is tag
    // 3, a separator, then tags 4 and 5. An action without a tag would read as 0 too.
    static QList<int> menuTags(const VLUpdateResultController& c) {
        QList<int> tags;
        for (const QAction* a : c.updateMenu()->actions())
            tags << (a->isSeparator() ? 0 : a->property("tag").toInt());
        return tags;
    }
};

TEST_F(UpdateWindows, EachResultHasItsTitleMessagePageButtonsAndSkipBox) {
    // Hidden means the box is not offered, Off that it is shown unchecked, On that it is shown
    // checked.
    enum Skip { Hidden, Off, On };
    struct Row {
        qint64 code;
        // Whether a locations update is staged on disk before the window opens. Results 2 and 3
        // appear with both values, and the message and choices differ between them.
        bool ready;
        const char* title;
        const char* message;
        // Arguments in the order in which the message takes them, so swapping two of them in the
        // controller shows up as a different text.
        QStringList args;
        // Index into the stacked button view. Only page 0 has its second button checked through
        // tag2Hidden; on other pages that field is not read.
        int page;
        QList<int> menu;
        bool tag2Hidden;
        Skip skip;
    };
    const Row rows[] = {
        {2,
         true,
         "CheckSucceeded2",
         "CheckSucceededMessage3",
         {"4.2", "4.1", "4.2"},
         0,
         {3, 0, 4, 5},
         true,
         Off},
        {2,
         false,
         "CheckSucceeded2",
         "CheckSucceededMessage4",
         {"4.2", "4.1", "4.2"},
         0,
         {3, 0, 6},
         false,
         Off},
        {3,
         true,
         "CheckSucceeded1",
         "CheckSucceededMessage5",
         {"4.2", "4.1", "9.0"},
         0,
         {4, 5},
         true,
         On},
        {3,
         false,
         "CheckSucceeded1",
         "CheckSucceededMessage6",
         {"4.2", "4.1", "9.0"},
         2,
         {},
         false,
         On},
        {4, false, "CheckSucceeded1", "CheckSucceededMessage8", {"4.2"}, 1, {}, false, Hidden},
        {5, false, "CheckSucceeded4", "CheckSucceededMessage9", {"4.2", "9.0"}, 3, {}, false, On},
        {6,
         false,
         "CheckSucceeded2",
         "CheckSucceededMessage10",
         {"4.2", "4.1", "4.2"},
         1,
         {},
         false,
         Hidden},
        {7,
         false,
         "CheckSucceeded4",
         "CheckSucceededMessage11",
         {"4.2", "4.1", "9.0"},
         3,
         {},
         false,
         On},
        {0, false, nullptr, nullptr, {}, 0, {}, false, Off},
    };
    for (const Row& r : rows) {
        // Each row starts without a staged update. Otherwise the one staged for the ready row of
        // result 2 would still be there for the next row, which expects the message and menu of an
        // update that is not ready.
        QDir(locationsUpdateDirectory("Horalith4")).removeRecursively();
        if (r.ready)
            stage(Dict{{"com.vellora.Horalith.LocationsVersion", "4.1"},
                       {"com.vellora.Horalith.MinAppVersion", "4.0"}});
        const auto c = open(r.code);
        // Names the row in a failure, for example "2 ready" against "2".
        const std::string what = std::to_string(r.code) + (r.ready ? " ready" : "");
        EXPECT_EQ(c->messageText()->text(), r.title ? L(r.title) : QString()) << what;
        QList<FormatArg> args;
        for (const QString& a : r.args)
            args << a;
        EXPECT_EQ(c->informativeText()->text(),
                  r.message ? formatText(L(r.message), args) : QString())
            << what;
        EXPECT_EQ(c->buttonsView()->currentIndex(), r.page) << what;
        EXPECT_EQ(menuTags(*c), r.menu) << what;
        if (r.page == 0) {
            ASSERT_TRUE(c->buttonWithTag(2)) << what;
            EXPECT_EQ(c->buttonWithTag(2)->isHidden(), r.tag2Hidden) << what;
        }
        // The window is never shown in this loop, so isVisible() would be false for every child.
        // isHidden() tells whether the box itself was hidden.
        EXPECT_EQ(c->skipVersion()->isHidden(), r.skip == Hidden) << what;
        if (r.skip != Hidden) {
            EXPECT_EQ(c->skipVersion()->isChecked(), r.skip == On) << what;
        }
        // The box's state is stored as the window opens.
        EXPECT_EQ(updater.skippedVersion(), r.skip == On ? "4.2" : "") << what;
    }
}

// Probes a fixed set of tags and keeps those whose button exists and is not hidden. The list is
// built before the temporary controller goes away at the end of each expectation.
TEST_F(UpdateWindows, OurButtonPagesCarryTheirChoices) {
    const auto tagsOnPage = [](const std::unique_ptr<VLUpdateResultController>& c) {
        QList<int> tags;
        for (const int t : {1, 2, 3, 6, 7})
            if (const QPushButton* b = c->buttonWithTag(t); b && !b->isHidden())
                tags << t;
        return tags;
    };
    EXPECT_EQ(tagsOnPage(open(4)), QList<int>({2, 3, 7}));
    EXPECT_EQ(tagsOnPage(open(3)), QList<int>({2, 6}));
    EXPECT_EQ(tagsOnPage(open(5)), QList<int>({1}));
}

TEST_F(UpdateWindows, TheWindowFitsItsMessageAndLosesTheHiddenBox) {
    const auto shortOne = open(5);
    // A version of 400 digits lengthens only the message. The result code is the same, so the
    // difference in height comes from the text.
    const auto longOne = open(5, QString(400, u'9'));
    EXPECT_LT(shortOne->checkForUpdatesWindow()->height(),
              longOne->checkForUpdatesWindow()->height());
    // A message that fits on one line takes exactly one line spacing, with no spare room.
    EXPECT_EQ(shortOne->informativeText()->height(),
              shortOne->informativeText()->fontMetrics().lineSpacing());
    const auto withBox = open(7);
    const auto withoutBox = open(6);
    EXPECT_LT(withoutBox->checkForUpdatesWindow()->height(),
              withBox->checkForUpdatesWindow()->height());
    // The minimum equals the actual height, so the window cannot be made smaller than its
    // contents.
    EXPECT_EQ(withoutBox->checkForUpdatesWindow()->minimumHeight(),
              withoutBox->checkForUpdatesWindow()->height());
}

// Sets the updater up by hand, since open() would store 9.0 as the minimum system. The null
// version has to arrive as an empty second argument, not as a placeholder left in the text.
TEST_F(UpdateWindows, AMissingMinimumSystemFillsItsPlaceWithNothing) {
    updater.setUpdateResult(5);
    updater.setNewVersion("4.2");
    updater.setMinSystemVersion(QString());
    VLUpdateResultController c(updater, {});
    EXPECT_EQ(c.informativeText()->text(), formatText(L("CheckSucceededMessage9"), {"4.2", ""}));
}

TEST_F(UpdateWindows, ClosingGivesChoiceOneAndButtonsTheirOwn) {
    // Shared by all the delegates below. The expected choices 1, 6 and 7 differ, so a value left
    // from an earlier step cannot pass for a later one.
    int choice = 0;
    auto c = open(4);
    c->setDelegate([&](int ch) { choice = ch; });
    c->checkForUpdatesWindow()->show();
    c->checkForUpdatesWindow()->close();
    EXPECT_EQ(choice, 1);
    c = open(2);
    c->setDelegate([&](int ch) { choice = ch; });
    // Nothing is staged here, so the menu is {3, 0, 6} and its last action carries choice 6.
    c->updateMenu()->actions().constLast()->trigger();
    EXPECT_EQ(choice, 6);
    c = open(4);
    c->setDelegate([&](int ch) { choice = ch; });
    c->buttonWithTag(7)->click();
    EXPECT_EQ(choice, 7);
    // Clearing the box of a skipped version removes it again.
    c = open(7);
    // Result 7 opens with the box checked, which stores 4.2 at once. The click then unchecks it
    // and the stored version is emptied.
    EXPECT_EQ(updater.skippedVersion(), "4.2");
    c->skipVersion()->click();
    EXPECT_TRUE(updater.skippedVersion().isEmpty());
}

TEST_F(UpdateWindows, AReleaseNotesLinkGoesToTheBrowserAndTheNotesStay) {
    const auto c = open(4);
    c->releaseNotes()->setHtml("<p><a href='https://example.org/more'>More</a></p>");
    const QString before = c->releaseNotes()->toHtml();
    // Emitting the signal stands in for a click, so no text position is needed. Of the three
    // targets only the https one is opened; the file and the relative address are dropped.
    Q_EMIT c->releaseNotes()->anchorClicked(QUrl("https://example.org/more"));
    Q_EMIT c->releaseNotes()->anchorClicked(QUrl("file:///etc/passwd"));
    Q_EMIT c->releaseNotes()->anchorClicked(QUrl("relative.html"));
    EXPECT_EQ(opened.urls, QStringList{"https://example.org/more"});
    EXPECT_EQ(c->releaseNotes()->toHtml(), before);
    // A source would be set if the text browser had followed a link itself, and the notes would
    // have been replaced.
    EXPECT_TRUE(c->releaseNotes()->source().isEmpty());
}

TEST_F(UpdateWindows, TheDownloadWindowShowsProgressPreparingAndRestart) {
    VLUpdateDownloadController d;
    int cancels = 0, restarts = 0;
    d.startWithTarget(
        &shell, [&] { ++cancels; }, [&] { ++restarts; });
    // With minimum and maximum both 0 a QProgressBar shows a busy indicator instead of a share
    // done.
    EXPECT_EQ(d.progressIndicator()->maximum(), 0); // no length yet
    d.setMaxProgressValue(2000);
    d.setProgressValue(500);
    EXPECT_DOUBLE_EQ(d.progressValue(), 500);
    // The controller keeps the raw value 500, while the bar runs on its own scale of 1000 and not
    // on the 2000 passed in.
    EXPECT_EQ(d.progressIndicator()->maximum(), 1000);
    // A negative length is stored as 0, which puts the bar back into the busy state.
    d.setMaxProgressValue(-4);
    EXPECT_EQ(d.maxProgressValue(), 0);
    EXPECT_EQ(d.progressIndicator()->maximum(), 0);
    d.showPreparingUpdate();
    EXPECT_FALSE(d.progressCancel()->isEnabled());
    EXPECT_EQ(d.progressMessage()->text(), L("PreparingUpdate"));
    // Taken before the views are swapped: the restart view may differ in size, but the top edge
    // must stay where it was.
    const int top = d.window()->geometry().top();
    d.showRestartView(&shell);
    EXPECT_TRUE(d.progressView()->isHidden());
    EXPECT_FALSE(d.restartView()->isHidden());
    EXPECT_EQ(d.window()->geometry().top(), top);
    d.restartButton()->click();
    EXPECT_EQ(restarts, 1);
    // The two callbacks are counted apart, so a restart button wired to the cancel callback would
    // show here.
    EXPECT_EQ(cancels, 0);
}

} // namespace
} // namespace hrl
