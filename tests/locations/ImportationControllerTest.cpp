#include "../model/DateTimeServiceFixture.h"

#include "RecordingAlerts.h"
#include "TestEnvironment.h"

#include "controls/tables/VLTableView.h"
#include "locations/ImportationController.h"
#include "model/DaylightSavingTimeInfo.h"
#include "model/LocationRecords.h"
#include "model/LocationsBundle.h"
#include "model/MessageNames.h"
#include "platform/bundles/Bundle.h"
#include "platform/plist/PropertyList.h"
#include "platform/process/NotificationCenter.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QtEndian>
#include <gtest/gtest.h>

using namespace hrl;

namespace {

// Angles are stored in units of 90 degrees: 45 becomes 0.5, and a longitude of -180 becomes -2.
int32_t fract(double degrees) { return doubleToFract(degrees / 90.0); }

// One 166-byte record of an old city list (Mac OS Roman or Japanese bytes as given).
QByteArray record(const QByteArray& city, const QByteArray& country, double lat, double lon, int32_t offset,
                  bool dst = false) {
    // What is not written below stays zero, which also ends the names early. Each name has a
    // length byte and room for 63 bytes, the city from 0 and the country from 64; a longer one
    // would run into the next field.
    QByteArray r(166, '\0');
    r[0] = char(city.size());
    std::copy(city.begin(), city.end(), r.begin() + 1);
    r[64] = char(country.size());
    std::copy(country.begin(), country.end(), r.begin() + 65);
    auto* p = reinterpret_cast<uchar*>(r.data());
    qToBigEndian<int32_t>(fract(lat), p + 128);
    qToBigEndian<int32_t>(fract(lon), p + 132);
    // Only the low 24 bits hold the offset and the top byte stays zero: -18000 is stored as
    // 0x00FFB9B0, so the reader has to extend the sign itself.
    qToBigEndian<uint32_t>(uint32_t(offset) & 0xFFFFFF, p + 136);
    r[140] = char(dst ? 1 : 0);
    // Each of the two changes is a time in seconds followed by four 16-bit numbers, 12 bytes in
    // all: 142 + 12 = 154 starts the second, and 154 + 12 = 166 ends the record. 7200 is 2:00,
    // which the details test looks for.
    const int16_t begin[] = {0, 1, 5, 3}, end[] = {0, 1, 5, 10};
    qToBigEndian<int32_t>(7200, p + 142);
    qToBigEndian<int32_t>(10800, p + 154);
    for (int i = 0; i < 4; ++i) {
        qToBigEndian<int16_t>(begin[i], p + 146 + 2 * i);
        qToBigEndian<int16_t>(end[i], p + 158 + 2 * i);
    }
    return r;
}

QByteArray cityList(const QList<QByteArray>& records) {
    // The list starts with the record count in two big-endian bytes, so three records make 2 + 3 *
    // 166 = 500 bytes.
    QByteArray list(2, '\0');
    qToBigEndian<int16_t>(int16_t(records.size()), list.data());
    for (const QByteArray& r : records)
        list += r;
    return list;
}

// What one language holds in the file. The sort tables carry a single byte, as the order the tests
// expect comes from the names themselves.
Dict entry(const QByteArray& list) {
    return {{"Cities", Value::fromData(list)}, {"Version", 800}, {"CitiesSortTable", Value::fromData("x")},
            {"CountriesSortTable", Value::fromData("x")}};
}

// A city as the preferences hold it. The offset is 3600 for each of them, even Tokyo; Edo at 32400
// is still found to have the same coordinates, so the offset plays no part in that match.
Dict storedCity(const char* city, const char* country, double lat, double lon, qint64 index) {
    MachineLocation loc{fract(lat), fract(lon), 3600};
    return {{"City", city}, {"Country", country}, {"Loc", Value::fromData(dataWithMachineLoc(loc))},
            {"STZ", ""}, {"DTZ", ""}, {"Station", ""}, {"Index", index}};
}

// dstInfo is declared before the controller, which gets a plain pointer to it, so the controller
// is destroyed first.
class ImportationTest : public test::DateTimeServiceTest {
protected:
    void SetUp() override {
        dstInfo = std::make_unique<VLDaylightSavingTimeInfo>(make("en_US"), Bundle::mainBundle());
        controller = std::make_unique<ImportationController>(preferences, Bundle::mainBundle(), dstInfo.get());
        controller->setSearchFolders(dir.filePath("Library/Preferences"), dir.path());
        // Replaces the file panel: it notes the path offered as a start and answers with
        // chosenPath. An empty chosenPath is a cancelled panel.
        controller->setFileChooser([this](const QString& start) {
            offeredPath = start;
            return chosenPath;
        });
        // Counts announcements, not cities.
        NotificationCenter::defaultCenter().addObserver(this, msg::CitiesImported, QString(msg::Object),
                                                        [this](const Notification&) { ++imported; });
    }
    void TearDown() override {
        // The observer holds this, so it must go before the fixture does.
        NotificationCenter::defaultCenter().removeObserver(this);
        // A test may have pointed this at a bundle of its own, which the next test must not see.
        gLocationsBundle = nullptr;
    }

    // Writes the file anew under the same name and opens it. A failed ASSERT here leaves only this
    // helper; the test itself goes on.
    void open(const Dict& file) {
        chosenPath = dir.filePath("old.plist");
        ASSERT_TRUE(plist::writeFile(chosenPath, Value(file)));
        controller->importCities();
        ASSERT_TRUE(controller->isOpen());
    }
    // Rows move when they are ticked or sorted, so a row is looked up by name each time and its
    // number is not kept. An unknown city records a failure and gives -1.
    int rowOf(const QString& city) const {
        const Array& rows = controller->currentCities();
        for (int r = 0; r < rows.size(); ++r)
            if (rows[r]["City"].string() == city)
                return r;
        ADD_FAILURE() << city.toStdString();
        return -1;
    }
    void tick(const QString& city) { controller->setImport(rowOf(city), true); }
    // Read from the preferences and not from the controller, so this shows what was really stored.
    Array cities() const { return preferences.arrayForKey("Cities"); }
    QStringList cityNames() const {
        QStringList names;
        for (const Value& c : cities())
            names << c["City"].string();
        return names;
    }

    test::RecordingAlerts alerts;
    std::unique_ptr<VLDaylightSavingTimeInfo> dstInfo;
    std::unique_ptr<ImportationController> controller;
    QString chosenPath, offeredPath;
    int imported = 0;
};

} // namespace

TEST_F(ImportationTest, ShowsEachLanguageAndImportsTheTicksOfTheShownOne) {
    // The indexes 0 and 2 leave a gap at 1, which the import is expected to fill first.
    preferences.setArray("Cities", {storedCity("Rome", "Italy", 41.9, 12.5, 0), storedCity("Oslo", "Norway", 59.9, 10.7, 2)});
    open({{"English", entry(cityList({record("Paris", "France", 48.85, 2.35, 3600, true),
                                      record("Boston", "USA", 42.36, -71.06, -18000, true),
                                      record("Oldtown", "Nowhere", 10, 10, 0)}))},
          {"Japanese", entry(cityList({record("\x93\x8c\x8b\x9e", "\x93\xfa\x96\x7b", 35.7, 139.7, 32400)}))}});
    QComboBox* popUp = controller->languagePopUp();
    ASSERT_EQ(popUp->count(), 2);
    EXPECT_EQ(popUp->currentText(), "English");
    EXPECT_EQ(popUp->itemText(1), QString::fromUtf8("日本語"));
    EXPECT_EQ(controller->currentCities()[0]["City"].string(), "Boston");  // sorted by city
    EXPECT_FALSE(controller->importEnabled());

    // The argument is a language number and not a place in the pop-up: 6 picks Japanese, the
    // second of two items.
    controller->onLanguage(6);
    EXPECT_EQ(controller->currentCities()[0]["City"].string(), QString::fromUtf8("東京"));
    tick(QString::fromUtf8("東京"));
    EXPECT_EQ(controller->selectedCitiesText(), "1 of 1 cities selected");
    controller->onLanguage(0);
    EXPECT_EQ(controller->selectedCitiesText(), "0 of 3 cities selected");
    tick("Paris");
    tick("Boston");
    tick("Oldtown");
    EXPECT_EQ(controller->currentCities()[2]["City"].string(), "Paris");  // ticked rows first, then by city
    controller->onLanguage(6);
    EXPECT_EQ(controller->selectedCitiesText(), "1 of 1 cities selected");  // the ticks stayed
    controller->onLanguage(0);
    EXPECT_TRUE(controller->importEnabled());

    // Only the language on show is imported. Tokyo is still ticked in the Japanese list but is not
    // added: 2 stored + 3 English = 5.
    controller->onImport();
    EXPECT_FALSE(controller->isOpen());
    EXPECT_FALSE(controller->window()->isVisible());
    EXPECT_EQ(imported, 1);
    const Array stored = cities();
    ASSERT_EQ(stored.size(), 5);
    EXPECT_EQ(cityNames(), (QStringList{"Rome", "Oslo", "Boston", "Oldtown", "Paris"}));
    // New cities get the lowest free indexes: with 0 and 2 taken, they are 1, 3 and 4. The zone
    // names follow from the offset and the DST flag; Oldtown, at 0 without DST, gets none.
    struct Expected {
        qint64 index;
        const char* stz;
        const char* dtz;
    } expected[] = {{1, "EST", "EDT"}, {3, "", ""}, {4, "CET", "CEST"}};
    for (int i = 0; i < 3; ++i) {
        const Value& c = stored[2 + i];
        EXPECT_EQ(c["Index"].integerValue(), expected[i].index) << i;
        EXPECT_EQ(c["STZ"].string(), expected[i].stz) << i;
        EXPECT_EQ(c["DTZ"].string(), expected[i].dtz) << i;
        // The tick belongs to the window and is not saved with the city.
        EXPECT_TRUE(c["Import"].isNull());
        EXPECT_EQ(c["Station"].string(), "");
    }
    // The next import starts again from the file: the path is remembered.
    controller->importCities();
    EXPECT_EQ(offeredPath, chosenPath);
}

TEST_F(ImportationTest, ConflictsAreReviewedOneAfterAnother) {
    // With German names in use, the stored Vienna is matched by the imported Wien.
    Bundle german(test::buildBundlePath());
    german.setPreferredLanguages({"de", "en"});
    gLocationsBundle = &german;
    // Each stored city meets one kind of conflict: Vienna the same name and place, London the same
    // name half a degree away, Tokyo the same place under another name. Paris meets none, so four
    // ticks give three conflicts.
    const Array before{storedCity("Vienna", "Austria", 48.2, 16.37, 0), storedCity("London", "United Kingdom", 51.5, -0.12, 1),
                       storedCity("Tokyo", "Japan", 35.68, 139.69, 2)};
    const Dict file{{"German", entry(cityList({record("Wien", "\x85sterreich", 48.2, 16.37, 3600),  // Ö in Mac OS Roman
                                               record("London", "United Kingdom", 51.0, 0.0, 0),
                                               record("Edo", "Japan", 35.68, 139.69, 32400),
                                               record("Paris", "France", 48.85, 2.35, 3600)}))}};
    // Each run answers the same three conflicts in its own way; added lists what then follows the
    // three stored cities.
    struct Run {
        const char* name;
        std::function<void()> answer;
        QStringList added;
    } runs[] = {
        {"next to the end", [&] { controller->onMultipleNext(); controller->onMultipleNext();
                                  EXPECT_EQ(controller->multipleNextTitle(), "Import");
                                  controller->onMultipleNext(); },
         {"Edo", "London", "Paris", "Wien"}},
        {"skip all", [&] { controller->onMultipleSkipAll(); }, {"Paris"}},
        {"one left out", [&] { controller->onMultipleNext(); controller->onMultipleImportOrNot(false);
                               // Import All also takes in London, which had just been refused.
                               controller->onMultipleImportAll(); }, {"Edo", "London", "Paris", "Wien"}},
        {"one of three", [&] { controller->onMultipleNext(); controller->onMultipleImportOrNot(false);
                               // The same refusal stands when the conflicts are gone through with
                               // Next: London is missing here.
                               controller->onMultipleNext(); controller->onMultipleNext(); },
         {"Edo", "Paris", "Wien"}},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        // The previous run has appended cities, which would otherwise be conflicts too.
        preferences.setArray("Cities", before);
        open(file);
        // Ticked in another order than the list's, to show that the cities are appended in list
        // order.
        for (const char* city : {"Wien", "London", "Edo", "Paris"})
            tick(city);
        controller->onImport();
        ASSERT_EQ(controller->conflicts().size(), 3);
        EXPECT_TRUE(controller->multipleSheet()->isVisible());
        EXPECT_EQ(controller->multipleSheet()->windowModality(), Qt::WindowModal);
        const QList<ImportConflict> conflicts = controller->conflicts();
        // Rows in list order: Edo, London, Paris, Wien.
        EXPECT_EQ(conflicts[0].message, "CoordinatesExistAlready");
        // The text names the city that exists already, in German, and not the imported Edo.
        EXPECT_EQ(conflicts[0].cityCountry, "Tokio, Japan");
        EXPECT_EQ(conflicts[1].message, "CityExistsAlready");
        EXPECT_EQ(conflicts[2].message, "CityAndCoordinatesExistAlready");
        EXPECT_EQ(controller->multipleIndexText(), "1 of 3");
        EXPECT_FALSE(controller->multiplePreviousEnabled());
        EXPECT_EQ(controller->multipleNextTitle(), "Next");
        run.answer();
        EXPECT_FALSE(controller->isOpen());
        const QStringList names = cityNames();
        // The first three names are the stored ones, left in place by each run.
        EXPECT_EQ(names.mid(3), run.added);
    }
    // One announcement for each of the four runs, whether it added one city or four.
    EXPECT_EQ(imported, 4);

    // Cancel keeps the window and everything in it.
    preferences.setArray("Cities", before);
    open(file);
    tick("Wien");
    tick("London");
    // Without Edo there are two conflicts, so the sheet counts to 2.
    controller->onImport();
    controller->onMultipleNext();
    EXPECT_TRUE(controller->multiplePreviousEnabled());
    controller->onMultiplePrevious();
    EXPECT_EQ(controller->multipleIndexText(), "1 of 2");
    controller->onMultipleCancel();
    EXPECT_TRUE(controller->isOpen());
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_FALSE(controller->multipleSheet()->isVisible());
    EXPECT_EQ(cities().size(), 3);
    controller->window()->close();  // the title bar's close button cancels
    EXPECT_FALSE(controller->isOpen());
    EXPECT_EQ(cities().size(), 3);
}

// A lone conflict gets a sheet of its own, with its own handlers, in place of the one that steps
// through several.
TEST_F(ImportationTest, SingleConflictSheet) {
    preferences.setArray("Cities", {storedCity("London", "United Kingdom", 51.5, -0.12, 0)});
    const Dict file{{"English", entry(cityList({record("London", "United Kingdom", 51.0, 0.0, 0)}))}};
    open(file);
    tick("London");
    controller->onImport();
    ASSERT_TRUE(controller->singleSheet()->isVisible());
    EXPECT_EQ(controller->conflicts().value(0).message, "CityExistsAlready");
    controller->onSingleDontImport();
    EXPECT_EQ(cities().size(), 1);
    EXPECT_EQ(imported, 0);  // nothing appended, nothing announced

    open(file);
    tick("London");
    controller->onImport();
    controller->onSingleCancel();
    EXPECT_TRUE(controller->isOpen());
    // The tick has survived the cancelled sheet, so the same conflict comes up again without
    // another tick().
    controller->onImport();
    controller->onSingleImport();
    // Importing anyway adds a second London and does not replace the first.
    EXPECT_EQ(cityNames(), (QStringList{"London", "London"}));
    EXPECT_EQ(imported, 1);
}

TEST_F(ImportationTest, ThePointerIsBusyWhileTheCitiesAreAppendedAndNotAfter) {
    // The cursor is looked at from inside the notification, the one moment at which the import is
    // still running. The address of the list also serves as the observer's key.
    QList<bool> busyWhenAnnounced;
    NotificationCenter::defaultCenter().addObserver(&busyWhenAnnounced, msg::CitiesImported, QString(msg::Object),
                                                    [&](const Notification&) {
                                                        busyWhenAnnounced << (QApplication::overrideCursor() != nullptr);
                                                    });
    open({{"English", entry(cityList({record("Paris", "France", 48.85, 2.35, 3600, true)}))}});
    tick("Paris");
    controller->onImport();
    // The observer writes to a local list, so it is removed before the test ends.
    NotificationCenter::defaultCenter().removeObserver(&busyWhenAnnounced);
    // A single entry also shows that the import was announced once.
    EXPECT_EQ(busyWhenAnnounced, QList<bool>{true});
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(ImportationTest, DetailsOfTheSelectedRow) {
    // The names A to E sort in the order given, so a row number is also the index into offsets.
    open({{"English", entry(cityList({record("A", "", -33.5, -70.25, 0), record("B", "X", 10, 20, 3599),
                                      record("C", "X", 10, 20, 3600), record("D", "X", 10, 20, 3660, true),
                                      record("E", "X", 10, 20, -3660)}))}});
    // Seconds short of a full minute are dropped: 3599 is 59 min and 59 s and shows +59 min. A
    // zero part is left out, as in +1 h, and one sign stands for the whole: -3660 is -1 h 1 min.
    const QStringList offsets{"UTC offset: -", "UTC offset: +59 min", "UTC offset: +1 h", "UTC offset: +1 h 1 min",
                              "UTC offset: -1 h 1 min"};
    for (int row = 0; row < 5; ++row) {
        controller->table()->selectRow(row);
        EXPECT_EQ(controller->details().value(3), offsets[row]) << row;
    }
    controller->table()->selectRow(0);
    // The sign turns into the direction and the fraction into minutes: -33.5 is 30′ South and
    // -70.25 is 15′ West. An empty country still leaves the comma.
    EXPECT_EQ(controller->details().mid(0, 3),
              (QStringList{"A, ", QString::fromUtf8("Latitude: 33° 30′ South"), QString::fromUtf8("Longitude: 70° 15′ West")}));
    // City A has no DST, so there is no sentence about it.
    EXPECT_EQ(controller->details().value(4), "");

    // D is the only record with the DST flag. Its 7200 seconds show as 2:00, with a narrow
    // no-break space before AM.
    controller->table()->selectRow(3);
    const QString begins = controller->details().value(4);
    EXPECT_TRUE(begins.startsWith("DST begins: ")) << begins.toStdString();
    EXPECT_NE(begins.indexOf(QString::fromUtf8("2:00\u202FAM")), -1) << begins.toStdString();
    // The user's formats change while the window is open: the sentences follow.
    locale->id = "de_DE";
    // Changing the id is not enough: the service has to be told to read the locale again. The row
    // is not selected anew, so the text must follow by itself.
    service->resetCurrentLocale();
    const QString after = controller->details().value(4);
    EXPECT_NE(after, begins);
    EXPECT_NE(after.indexOf("02:00"), -1) << after.toStdString();
}

TEST_F(ImportationTest, SortingAndTypeSelect) {
    open({{"English", entry(cityList({record("Bern", "Switzerland", 46.9, 7.4, 3600), record("Athens", "Greece", 38, 23.7, 7200),
                                      record("Cairo", "Egypt", 30, 31.2, 7200), record("Berlin", "Germany", 52.5, 13.4, 3600)}))}});
    const auto order = [&] {
        QStringList names;
        for (const Value& r : controller->currentCities())
            names << r["City"].string();
        return names;
    };
    EXPECT_EQ(order(), (QStringList{"Athens", "Berlin", "Bern", "Cairo"}));
    // No city starts with "Berm", so the next one in order is taken: Bern, in row 2.
    EXPECT_TRUE(controller->selectString("Berm", *controller->table()));
    EXPECT_EQ(controller->table()->currentIndex().row(), 2);
    // Past the end of the list, the last row is taken.
    EXPECT_TRUE(controller->selectString("Z", *controller->table()));
    EXPECT_EQ(controller->table()->currentIndex().row(), 3);

    controller->onHeaderClicked(1);  // the primary column: the direction flips
    EXPECT_FALSE(controller->ascending());
    EXPECT_EQ(order(), (QStringList{"Cairo", "Bern", "Berlin", "Athens"}));
    EXPECT_EQ(controller->table()->currentIndex().row(), 0);  // Cairo stays selected
    // Typing finds the right row in descending order too.
    EXPECT_TRUE(controller->selectString("Bern", *controller->table()));
    EXPECT_EQ(controller->table()->currentIndex().row(), 1);

    // A clicked column moves to the front of the keys and the others keep their order. Going down
    // by country, Switzerland, Greece, Germany and Egypt give Bern, Athens, Berlin and Cairo.
    controller->onHeaderClicked(2);  // Country becomes primary, City second
    EXPECT_EQ(controller->sortKeys(), (QStringList{"Country", "City", "Import"}));
    EXPECT_EQ(order(), (QStringList{"Bern", "Athens", "Berlin", "Cairo"}));  // still descending
    tick("Athens");
    controller->onHeaderClicked(0);
    EXPECT_EQ(controller->sortKeys(), (QStringList{"Import", "Country", "City"}));
    // With the ticks as the primary key, typing selects nothing, although Athens starts with A.
    EXPECT_FALSE(controller->selectString("A", *controller->table()));
    EXPECT_EQ(order().last(), "Athens");  // descending: ticked rows last
}

TEST_F(ImportationTest, UnreadableFileShowsTheErrorAndStaysIdle) {
    chosenPath = dir.filePath("nothing.plist");
    QFile f(chosenPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A readable property list whose language entry is a string and not a dictionary. It is
    // written by hand because open() insists that the window opens.
    f.write("<plist><dict><key>English</key><string>x</string></dict></plist>");
    f.close();
    controller->importCities();
    EXPECT_FALSE(controller->isOpen());
    ASSERT_EQ(alerts.alerts.size(), 1);
    EXPECT_EQ(alerts.alerts[0].title, "No cities could be read from this file.");
    EXPECT_EQ(alerts.alerts[0].buttons, QStringList{"OK"});
    // Cancelling the panel does nothing at all.
    chosenPath.clear();
    controller->importCities();
    EXPECT_EQ(alerts.alerts.size(), 1);
    // The path of a file that failed is remembered as well and offered the next time.
    EXPECT_EQ(offeredPath, dir.filePath("nothing.plist"));
}
