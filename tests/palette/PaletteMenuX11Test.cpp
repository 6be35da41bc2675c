// The palette's background menu under a real X server, window manager and pointer: a right
// click between the faces opens it, one on a face does not. X11MenuSession runs this same
// program's X11MenuProbe tests inside a private session; outside it the probes skip.
#include "../faces/FaceFixture.h"
#include "X11TestSession.h"

#include "palette/ClocksPalette.h"
#include "palette/PaletteMenu.h"
#include "palette/TransparentContentView.h"

#include "faces/ClockView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QWindow>
#include <QTimer>
#include <functional>

namespace hrl {
namespace {

constexpr const char* kProbeVariable = "HRL_X11_MENU_PROBE";

TEST(X11MenuSession, RightClicksOnThePalette) {
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "xdotool is not installed (scripts/deps)";
    const test::X11SessionRun run =
        test::runInX11Session(QStringLiteral("X11MenuProbe.*"), kProbeVariable);
    if (!run.missing.isEmpty())
        GTEST_SKIP() << qPrintable(run.missing) << " is not installed (scripts/deps)";
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.output);
    EXPECT_FALSE(run.output.contains(QLatin1String("SKIPPED"))) << qPrintable(run.output);
    EXPECT_TRUE(run.output.contains(QLatin1String("[       OK ] X11MenuProbe.")))
        << qPrintable(run.output);
}

bool waitFor(const std::function<bool()>& done, int ms = 5000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
    return true;
}

class X11MenuProbe : public test::FaceTest {
protected:
    void SetUp() override {
        if (!test::inX11Session(kProbeVariable))
            GTEST_SKIP() << "runs inside X11MenuSession";
    }
    // Right-clicks at a point of the palette (its own coordinates) and answers the popup that
    // opened within a second, closing it; null for none.
    QWidget* rightClickAt(ClocksPalette& palette, QPoint at) {
        const QPoint global = palette.mapToGlobal(at);
        QWidget* shown = nullptr;
        bool looked = false;
        // The menu runs its own loop until it closes: look from inside it.
        QTimer::singleShot(1000, [&] {
            looked = true;
            shown = QApplication::activePopupWidget();
            if (shown)
                shown->close();
        });
        QProcess::startDetached(QStringLiteral("xdotool"),
                                {QStringLiteral("mousemove"), QString::number(global.x()),
                                 QString::number(global.y()), QStringLiteral("click"),
                                 QStringLiteral("3")});
        EXPECT_TRUE(waitFor([&looked] { return looked; }));
        return shown;
    }
};

TEST_F(X11MenuProbe, TheBackgroundOpensThePaletteMenuAndAFaceDoesNot) {
    clocks({utcClock(), utcClock()});
    ClocksPalette palette(nullptr, list.get(), service.get());
    palette.orderFront();
    ASSERT_TRUE(waitFor(
        [&palette] { return palette.windowHandle() && palette.windowHandle()->isExposed(); }));
    waitFor([] { return false; }, 300);
    const QRect second = palette.viewWithTag(1)->geometry();
    const QPoint gap =
        palette.contentView()->mapTo(&palette, QPoint(second.left() - 2, second.center().y()));
    ASSERT_EQ(palette.childAt(gap), static_cast<QWidget*>(palette.contentView()));
    EXPECT_EQ(rightClickAt(palette, gap), palette.paletteMenu());
    const QPoint face = palette.contentView()->mapTo(&palette, second.center());
    EXPECT_EQ(rightClickAt(palette, face), nullptr);
}

} // namespace
} // namespace hrl
