// The update list fetched from a loopback HTTPS server that the test starts, with a
// certificate of a throw-away authority.
#include "TestEnvironment.h"
#include "TestTlsServer.h"

#include "platform/network/Network.h"
#include "platform/plist/PropertyList.h"
#include "update/VLSoftwareUpdater.h"
#include "update/VLUpdatePad.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace hrl {
namespace {

// Records how a fetch ended. The list is copied out in the callback, because the pad is gone by
// the time the test looks at it.
struct Result final : UpdatePadDelegate {
    void updatePadDidFinishLoading(VLUpdatePad& pad) override {
        loaded = true;
        list = pad.list();
    }
    void updatePadFailedToLoad(VLUpdatePad&, const UpdateError& e) override { error = e; }
    bool done() const { return loaded || error; }
    bool loaded = false;
    std::optional<UpdateList> list;
    std::optional<UpdateError> error;
};

Dict item(const char* version) {
    return {{"AppVersion", version},
            {"LocationsType", "Horalith4"},
            {"DownloadURL", "https://example.org/d"},
            {"ReleaseNotesURL", "https://example.org/n"}};
}

// With latest false the type is left out, which makes the entry unfit for "type_latest".
Dict locItem(bool latest = true) {
    Dict d{{"LocationsVersion", "4.1"},
           {"DownloadURLs", Array{Dict{{"DownloadURL", "https://example.org/a.zip"},
                                       {"DownloadURL_sl", "https://example.org/b.zip"}}}}};
    if (latest)
        d.insert("LocationsType", "Horalith4");
    return d;
}

// The smallest list the tests treat as valid; the faulty ones are derived from it by a single
// change.
Dict minimalList() {
    return {{"Application", Array{item("4.2")}}, {"Locations", Dict{{"type_latest", locItem()}}}};
}

// The pad is tested without an updater or driver. Files placed in root are what the server answers
// with, and fetch() turns the asynchronous load into a plain call that returns its outcome.
class UpdatePadOverHttps : public ::testing::Test {
protected:
    QTemporaryDir root;
    test::TestTlsServer server;

    void SetUp() override {
        ASSERT_TRUE(server.start(root.path()));
        Network::setTestCertificateAuthorities(server.authority());
    }
    // The authorities are process-wide and would otherwise be trusted in later tests too.
    void TearDown() override { Network::setTestCertificateAuthorities({}); }

    // A second file, named after the first with ".status" added, sets the answer's status: "500"
    // for an error, or "302 /target.plist" for a redirect. Without it the server uses its normal
    // status.
    void put(const QString& name, const QByteArray& body, const QByteArray& status = {}) {
        QFile f(root.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(body);
        f.close();
        if (!status.isEmpty()) {
            QFile s(root.filePath(name + ".status"));
            ASSERT_TRUE(s.open(QIODevice::WriteOnly));
            s.write(status);
        }
    }
    Result fetch(const QString& name, const QString& userAgent = QStringLiteral("Horalith 4.0.0")) {
        // Declared before the pad, so the delegate outlives the object that calls it.
        Result r;
        VLUpdatePad pad;
        pad.setDelegate(&r);
        pad.setUserAgentString(userAgent);
        pad.fetchUpdatePadFromURL(QUrl(server.baseUrl().toString() + "/" + name));
        QElapsedTimer t;
        t.start();
        // If nothing arrives within 20 seconds, the result comes back with neither a list nor an
        // error, and the caller's assertion fails.
        while (!r.done() && t.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return r;
    }
};

TEST_F(UpdatePadOverHttps, AValidListLoadsAndEveryFaultyOneIsMinus1000) {
    put("good.plist", plist::writeXml(minimalList()));
    const Result ok = fetch("good.plist");
    ASSERT_TRUE(ok.loaded);
    EXPECT_EQ(ok.list->latestAppUpdateItem().value("AppVersion").string(), "4.2");
    EXPECT_EQ(ok.list->latestLocUpdateItemType(), "Horalith4");

    // Changes a fresh copy of the valid list and encodes it, so that each faulty body is a
    // readable property list whose content alone is wrong.
    const auto changed = [](const std::function<void(Dict&)>& f) {
        Dict d = minimalList();
        f(d);
        return plist::writeXml(d);
    };
    struct Bad {
        const char* name;
        QByteArray body;
        QByteArray status;
    };
    Dict noSl = locItem();
    noSl.insert("DownloadURLs", Array{Dict{{"DownloadURL", "https://example.org/a.zip"}}});
    // The cases cover lists with wrong content, a body that is no property list, and an error
    // page. In the last one the key Application is renamed to Applications, so it is refused for
    // the missing key and not for its status 500.
    const Bad bad[] = {
        {"empty-apps", changed([](Dict& d) { d.insert("Application", Array{}); }), {}},
        {"no-type-latest",
         changed([](Dict& d) {
             d.insert("Locations", Dict{{"Horalith4", locItem()}});
         }),
         {}},
        {"latest-without-type",
         changed([](Dict& d) {
             d.insert("Locations", Dict{{"type_latest", locItem(false)}});
         }),
         {}},
        {"unknown-type",
         changed([](Dict& d) {
             Dict a = item("4.2");
             a.insert("LocationsType", "Other");
             d.insert("Application", Array{a});
         }),
         {}},
        {"no-sl",
         changed([&](Dict& d) {
             d.insert("Locations", Dict{{"type_latest", noSl}});
         }),
         {}},
        {"not-a-plist", "hello", {}},
        {"error-page.html", "<html><body><h1>500 Internal Server Error</h1></body></html>", "500"},
        {"valid-but-500", plist::writeXml(minimalList()).replace("Application", "Applications"),
         "500"},
    };
    for (const Bad& b : bad) {
        put(b.name, b.body, b.status);
        const Result r = fetch(b.name);
        // Stops at the first case without an error, since the next lines read it.
        ASSERT_TRUE(r.error) << b.name;
        // A wrong list, an unreadable body and an error page all end in the same domain and code,
        // so callers cannot tell them apart by these.
        EXPECT_EQ(r.error->domain, "VLSoftwareUpdateCheckErrorDomain") << b.name;
        EXPECT_EQ(r.error->code, -1000) << b.name;
    }
    // The status is not looked at: a valid list with a 500 still loads.
    put("good-500.plist", plist::writeXml(minimalList()), "500");
    EXPECT_TRUE(fetch("good-500.plist").loaded);
}

// The target is a valid list, so following the redirect would load it and not fail unnoticed.
TEST_F(UpdatePadOverHttps, ARedirectIsRefusedAndNotFollowed) {
    put("target.plist", plist::writeXml(minimalList()));
    put("moved.plist", "", "302 /target.plist");
    const Result r = fetch("moved.plist");
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->domain, "NSURLErrorDomain");
    EXPECT_EQ(r.error->code, -1008);
    // Gives a request that was sent after all up to 300 milliseconds to reach the server before
    // the log is read.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 300);
    const QStringList requests = server.requests();
    ASSERT_EQ(requests.size(), 1);
    // The space ends the path in the log, so this matches the full name and not a longer one.
    EXPECT_TRUE(requests[0].startsWith("/moved.plist "));
}

// The same address is fetched twice and must show up twice in the server's log, which proves that
// the second answer did not come from a cache.
TEST_F(UpdatePadOverHttps, TheUserAgentNamesTheProgramInAsciiAndEveryCheckAsksTheServer) {
    put("good.plist", plist::writeXml(minimalList()));
    EXPECT_EQ(
        VLSoftwareUpdater::userAgentString(VLSoftwareUpdater::name(), VLSoftwareUpdater::version()),
        "Horalith 4.0.0");
    ASSERT_TRUE(fetch("good.plist").loaded);
    // The accented letter has no ASCII form and is sent as a question mark: "Café" arrives as
    // "Caf?".
    ASSERT_TRUE(
        fetch("good.plist", VLSoftwareUpdater::userAgentString("Horalith Caf\u00e9", "4.0.0"))
            .loaded);
    const QStringList requests = server.requests();
    EXPECT_EQ(requests,
              QStringList({"/good.plist Horalith 4.0.0", "/good.plist Horalith Caf? 4.0.0"}));
}

TEST_F(UpdatePadOverHttps, AServerOfAnUnknownAuthorityIsRefused) {
    put("good.plist", plist::writeXml(minimalList()));
    // Takes back what SetUp installed, so the server's certificate no longer leads to a known
    // authority.
    Network::setTestCertificateAuthorities({});
    const Result r = fetch("good.plist");
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->domain, "NSURLErrorDomain");
    EXPECT_EQ(r.error->code, -1200);
    // The connection is refused during the handshake, before the request is sent, so the server
    // has nothing to log.
    EXPECT_TRUE(server.requests().isEmpty());
}

// The error depends on two things: the connection fails because the server is stopped, and the
// reachability reports no network. Together they give -1009, the code for not being connected.
TEST_F(UpdatePadOverHttps, AFailureWithoutANetworkIsNotConnected) {
    struct Offline final : Reachability {
        bool isNetworkReachable() override { return false; }
    } offline;
    setReachability(&offline);
    server.stop();
    const Result r = fetch("good.plist");
    // The object is local to this test, so the global pointer is reset before the first assertion
    // that could leave the function.
    setReachability(nullptr);
    ASSERT_TRUE(r.error);
    EXPECT_EQ(r.error->domain, "NSURLErrorDomain");
    EXPECT_EQ(r.error->code, -1009);
}

// No connection and a lost connection both count, a timeout does not. The domain is compared too:
// -1009 in the updater's own domain is a different error.
TEST(UpdatePadErrors, AMissingConnectionIsToldApart) {
    EXPECT_TRUE(errorIsNotConnectedToInternet({"NSURLErrorDomain", -1009, {}}));
    EXPECT_TRUE(errorIsNotConnectedToInternet({"NSURLErrorDomain", -1005, {}}));
    EXPECT_FALSE(errorIsNotConnectedToInternet({"NSURLErrorDomain", -1001, {}}));
    EXPECT_FALSE(errorIsNotConnectedToInternet({"VLSoftwareUpdateCheckErrorDomain", -1009, {}}));
}

} // namespace
} // namespace hrl
