// The name index finds exactly what comparing a name with every entry finds.
#include "model/LocalizedNameIndex.h"
#include "model/Preferences.h"

#include "platform/bundles/Bundle.h"
#include "platform/plist/PropertyList.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace hrl;

// The expected answer is computed, not written out: each asked name is compared with every entry,
// and the index must give the same positions.
TEST(LocalizedNameIndex, FindsWhatComparingWithEveryEntryFinds) {
    QTemporaryDir dir;
    const QString res = dir.filePath("L.app/Contents/Resources");
    QDir().mkpath(res + "/de.lproj");
    // Cologne and Twin share one translation, so asking for Köln has to return several positions,
    // among them 0, 3 and 6. The Turkish İ and the German ß are letters whose case forms are not
    // plain one-to-one pairs.
    ASSERT_TRUE(plist::writeFile(res + "/de.lproj/City.strings", Dict{{"Cologne", "Köln"},
                                                                      {"Munich", "München"},
                                                                      {"Vienna", "Wien"},
                                                                      {"Istanbul", "İSTANBUL"},
                                                                      {"Straße", "Strasse"},
                                                                      {"Twin", "Köln"}}));
    Bundle bundle(dir.filePath("L.app"));
    bundle.setPreferredLanguages({"de"});

    // The list mixes keys, translations, other spellings, an unlisted city and an empty name,
    // which keeps its position 8.
    const QStringList names{"Cologne", "MUNICH", "Wien",  "Köln", "Istanbul",
                            "Straße",  "Twin",   "Paris", "",     "cologne"};
    const LocalizedNameIndex index(names, "City", bundle);
    const QStringList asked{"Köln", "KÖLN",     "munich",   "München", "Vienna",
                            "wien", "İstanbul", "istanbul", "STRASSE", "strasse",
                            "Twin", "paris",    "",         "Lyon",    "Cologne"};
    for (const QString& name : asked) {
        QList<qsizetype> expected;
        for (qsizetype i = 0; i < names.size(); ++i)
            if (HRLPreferences::_localizedStringIsEqual(name, names[i], "City", bundle))
                expected << i;
        // List equality includes order, so the index has to return its positions ascending.
        EXPECT_EQ(index.matches(name), expected) << name.toStdString();
    }
}
