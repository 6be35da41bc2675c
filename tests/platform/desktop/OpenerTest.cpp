// Handing URLs to the desktop: what opens, and what the person is told when nothing can.
#include "RecordingAlerts.h"
#include "RecordingOpener.h"

#include "platform/bundles/Bundle.h"
#include "platform/desktop/Opener.h"

#include <gtest/gtest.h>

namespace hrl {
namespace {

// Runs openURLString() against a recording opener and recording alerts, and checks for each URL
// the result, what reached the opener and what the alert said. L() fetches the expected titles
// from the main bundle, so they follow its localized strings instead of fixed English ones.
QString L(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}

TEST(Opener, AURLNoProgramTakesIsSaidInAnAlert) {
    const struct {
        const char* url;
        bool opens;
        QString alertTitle; // empty: no alert
        bool urlInMessage;
    } cases[] = {
        {"https://example.org/ok", true, {}, false},
        {"https://example.org/page", false, L("NoWebBrowser"), true},
        {"mailto:?body=hello%20there", false, L("NoMailProgram"), false},
        {"not a url", false, {}, false}, // a broken string opens nothing, silently
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // Both recorders are new for each case, so the counts start from zero.
        test::RecordingOpener opener;
        test::RecordingAlerts alerts;
        opener.opens = c.opens;
        const bool absolute = QString::fromLatin1(c.url) != "not a url";
        // The mailto case shows the split: the URL reaches the opener, which refuses it, so the
        // result is false and an alert follows. "not a url" never gets that far, so the opener's
        // list stays empty.
        EXPECT_EQ(openURLString(QString::fromLatin1(c.url)), c.opens && absolute);
        EXPECT_EQ(opener.urls.size(), absolute ? 1 : 0);
        if (c.alertTitle.isEmpty()) {
            EXPECT_TRUE(alerts.sheets.isEmpty());
            continue;
        }
        ASSERT_EQ(alerts.sheets.size(), 1);
        EXPECT_EQ(alerts.sheets[0].title, c.alertTitle);
        EXPECT_EQ(alerts.sheets[0].message.contains(opener.urls[0]), c.urlInMessage);
        EXPECT_FALSE(alerts.sheets[0].message.contains("body")) << "a mail's text stays out";
    }
}

} // namespace
} // namespace hrl
