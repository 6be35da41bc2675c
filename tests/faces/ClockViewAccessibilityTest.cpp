#include "faces/DigitalClockView.h"

#include "model/DefaultsKeys.h"

#include <QAccessible>
#include <gtest/gtest.h>

#include "FaceFixture.h"

namespace hrl {
namespace {

using namespace test;

// A face that counts how often its spoken text is built.
class CountingFace : public DigitalClockView {
public:
    using DigitalClockView::DigitalClockView;
    QString spokenText() const override {
        ++built;
        return DigitalClockView::spokenText();
    }
    mutable int built = 0;
};

std::vector<std::pair<QObject*, QAccessible::Event>>* gEvents = nullptr;

void recordEvent(QAccessibleEvent* event) {
    if (gEvents)
        gEvents->emplace_back(event->object(), event->type());
}

class FaceAccessibility : public FaceTest {
protected:
    FaceAccessibility() {
        gEvents = &events;
        previousHandler = QAccessible::installUpdateHandler(recordEvent);
    }
    ~FaceAccessibility() override {
        QAccessible::installUpdateHandler(previousHandler);
        gEvents = nullptr;
    }
    std::unique_ptr<CountingFace> face(Date date) {
        return std::make_unique<CountingFace>(date, 0, 0, fontOfSize(12), 1.0, 1.0, QPointF(0, 0), QSizeF(-1, -1),
                                              QSizeF(-1, -1), list.get(), service.get());
    }
    std::vector<std::pair<QObject*, QAccessible::Event>> events;
    QAccessible::UpdateHandler previousHandler = nullptr;
};

TEST_F(FaceAccessibility, AFaceReadsAsItsTextOnOneLine) {
    preferences.setBool(key::CondenseClocks, true);
    Dict clock = utcClock();
    clock.insert(field::AlternateText, QStringLiteral("Office"));
    clocks({clock});
    auto f = face(at(10, 7));
    const QStringList lines = f->stringValue().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 2) << f->stringValue().toStdString();
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(f.get());
    ASSERT_TRUE(iface);
    EXPECT_EQ(iface->role(), QAccessible::StaticText);
    EXPECT_EQ(iface->text(QAccessible::Name), lines[0] + QStringLiteral(", ") + lines[1]);
    EXPECT_TRUE(iface->text(QAccessible::Name).startsWith(QStringLiteral("Office")));
    // Asked again after a tick, it reads the new time.
    f->setDate(at(11, 30));
    EXPECT_EQ(iface->text(QAccessible::Name), f->stringValue().split(QLatin1Char('\n')).join(QStringLiteral(", ")));
}

// The palette's tick is a hot path: without a reader (QAccessible inactive, as here) a
// tick builds no spoken text and tells nobody. (Qt offers no way to make a reader listen
// on the offscreen platform; the told change is seen over AT-SPI.)
TEST_F(FaceAccessibility, TicksWithoutAReaderBuildNoSpokenText) {
    clocks({utcClock(true)});
    auto f = face(at(10, 7, 0));
    ASSERT_FALSE(QAccessible::isActive());
    const QString before = f->stringValue();
    for (int second = 1; second < 5; ++second)
        f->setDate(at(10, 7, second));
    EXPECT_NE(f->stringValue(), before) << "the ticks changed the text";
    EXPECT_EQ(f->built, 0);
    EXPECT_TRUE(events.empty());
}

} // namespace
} // namespace hrl
