// The services bar and its buttons: sizes by bar style, what they draw at pixel ratios 1
// and 2, and the images of the icon theme or of the application.
#include "TestEnvironment.h"

#include "controls/IntegralRectInView.h"
#include "controls/services-bar/VLServiceButton.h"
#include "controls/services-bar/VLServicePopUpButton.h"
#include "controls/services-bar/VLServicesBar.h"
#include "controls/services-bar/VLServicesBarAppearance.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace hrl {
namespace {

struct OwnBar : VLServicesBar {};

TEST(VLServicesBar, SizesFollowTheBarStyle) {
    VLServicesBar bar;
    bar.resize(200, 50);
    auto* add = new VLServiceButton(&bar);
    auto* action = new VLServicePopUpButton(&bar);
    action->setDrawLeftEdge(true);
    EXPECT_EQ(bar.height(), 23);
    EXPECT_TRUE(add->serviceBarEmbedded());
    EXPECT_EQ(add->size(), QSize(27, 23));
    EXPECT_EQ(action->size(), QSize(28, 23));
    EXPECT_FALSE(add->bordered());

    bar.setBottomBarStyle(VLServicesBar::Framed);
    EXPECT_FALSE(bar.barIsAtContainerBottom());
    EXPECT_FALSE(bar.barIsResizable());
    EXPECT_EQ(bar.height(), 24);
    EXPECT_EQ(add->size(), QSize(27, 24));
    EXPECT_EQ(action->size(), QSize(28, 24));
    EXPECT_TRUE(add->bordered());

    bar.setBottomBarStyle(3); // not a style: nothing changes
    EXPECT_EQ(bar.bottomBarStyle(), VLServicesBar::Framed);
    EXPECT_FALSE(bar.barIsAtContainerBottom());
    EXPECT_FALSE(bar.barIsResizable());
    bar.setBottomBarStyle(VLServicesBar::Bottom);
    EXPECT_TRUE(bar.barIsAtContainerBottom());
    EXPECT_FALSE(bar.barIsResizable());
    EXPECT_EQ(add->height(), 23);
    bar.setBottomBarStyle(VLServicesBar::BottomResizable);
    EXPECT_TRUE(bar.barIsResizable());

    // Whatever size it is given, a button keeps its own.
    add->resize(80, 80);
    EXPECT_EQ(add->size(), QSize(27, 23));
    add->setGeometry(5, 0, 3, 3);
    EXPECT_EQ(add->size(), QSize(27, 23));

    // Out of the bar, or in a subclass of it: 24 high and bordered.
    add->setParent(nullptr);
    EXPECT_FALSE(add->serviceBarEmbedded());
    EXPECT_EQ(add->size(), QSize(27, 24));
    OwnBar own;
    add->setParent(&own);
    EXPECT_FALSE(add->serviceBarEmbedded());
    EXPECT_EQ(add->size(), QSize(27, 24));
    EXPECT_TRUE(add->bordered());
    own.setBarIsAtContainerBottom(true);
    EXPECT_EQ(add->height(), 24);
    delete add;
}

QImage render(QWidget& w, qreal dpr) {
    QImage image((QSizeF(w.size()) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    w.render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground);
    return image;
}

// The grey of a logical pixel (every device pixel of it the same).
int grey(const QImage& image, int x, int y) {
    const int k = int(image.devicePixelRatio());
    const QRgb first = image.pixel(x * k, y * k);
    for (int dx = 0; dx < k; ++dx)
        for (int dy = 0; dy < k; ++dy)
            if (image.pixel(x * k + dx, y * k + dy) != first)
                return -1;
    EXPECT_EQ(qRed(first), qGreen(first));
    return qRed(first);
}

TEST(VLServicesBar, DrawsHairlinesAndTheKnobOnWholePixels) {
    for (qreal dpr : {1.0, 2.0}) {
        SCOPED_TRACE(dpr);
        VLServicesBar bar;
        bar.resize(100, 23);
        QImage image = render(bar, dpr);
        EXPECT_EQ(grey(image, 50, 0), 212);  // top line at the container's bottom
        EXPECT_EQ(grey(image, 50, 5), 244);  // background 0.956
        EXPECT_EQ(grey(image, 0, 10), 244);  // no side frame
        EXPECT_EQ(grey(image, 50, 22), 244); // no bottom frame
        // The knob: K is x 88…95, y 7…17 (y-down); dark lines 1.5, 4.5 and 7.5 left of its
        // right edge, light ones one right and one down.
        for (int x : {93, 90, 87}) {
            EXPECT_EQ(grey(image, x, 7), 116);
            EXPECT_EQ(grey(image, x, 16), 116);
            EXPECT_EQ(grey(image, x, 17), 244);
            EXPECT_EQ(grey(image, x + 1, 17), 250);
            EXPECT_EQ(grey(image, x + 1, 7), 244);
        }
        EXPECT_EQ(grey(image, 92, 10), 244);

        bar.setBottomBarStyle(VLServicesBar::Framed);
        bar.resize(100, 24);
        image = render(bar, dpr);
        EXPECT_EQ(grey(image, 50, 0), 190);
        EXPECT_EQ(grey(image, 0, 10), 184);
        EXPECT_EQ(grey(image, 99, 10), 184);
        EXPECT_EQ(grey(image, 50, 23), 184);
        EXPECT_EQ(grey(image, 1, 10), 244);
        EXPECT_EQ(grey(image, 93, 10), 244); // no knob
    }
}

TEST(VLServiceButton, DrawsItsBezelPressedFillAndArrow) {
    for (qreal dpr : {1.0, 2.0}) {
        SCOPED_TRACE(dpr);
        VLServicesBar bar;
        auto* button = new VLServiceButton(&bar);
        QImage image = render(*button, dpr);
        EXPECT_EQ(grey(image, 13, 0), 212);  // top line
        EXPECT_EQ(grey(image, 26, 10), 184); // the separator on the right
        EXPECT_EQ(grey(image, 13, 22), 244); // no bottom line at the container's bottom
        EXPECT_EQ(grey(image, 3, 10), 244);
        // Inner highlight at 0.5 and w - 1.5: white of alpha 0.525 over the background.
        EXPECT_EQ(grey(image, 0, 10), 250);
        EXPECT_EQ(grey(image, 25, 10), 250);
        button->setDown(true);
        image = render(*button, dpr);
        EXPECT_EQ(grey(image, 3, 10), 159); // 0.35 black over 244

        auto* popUp = new VLServicePopUpButton(&bar);
        image = render(*popUp, dpr);
        // The arrow lies at x 19…23, y 17…19: black, then grey 161 when disabled.
        EXPECT_EQ(grey(image, 21, 17), 0);
        EXPECT_EQ(grey(image, 18, 17), 244);
        popUp->setEnabled(false);
        image = render(*popUp, dpr);
        EXPECT_EQ(grey(image, 21, 17), 161);

        // Bordered out of a bar: the framed top line and a bottom line.
        VLServiceButton loose;
        image = render(loose, dpr);
        EXPECT_EQ(loose.height(), 24);
        EXPECT_EQ(grey(image, 13, 0), 190);
        EXPECT_EQ(grey(image, 13, 23), 184);
        EXPECT_EQ(grey(image, 0, 10), 250);
        loose.setDrawLeftEdge(true);
        image = render(loose, dpr);
        EXPECT_EQ(loose.width(), 28);
        EXPECT_EQ(grey(image, 0, 10), 184);
        EXPECT_EQ(grey(image, 1, 10), 250);
    }
}

QColor centreOf(const QIcon& icon) {
    const QImage image = icon.pixmap(QSize(12, 12)).toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST(VLServicesBarAppearance, ThemeImagesElseOurOwn) {
    const QString savedTheme = QIcon::themeName();
    const QStringList savedPaths = QIcon::themeSearchPaths();
    QIcon::setThemeName(QStringLiteral("hrl-no-such-theme"));
    // Our own: black plus and minus, a gear ring, at 12 and 24 pixels.
    for (const QIcon* icon :
         {&VLServicesBarAppearance::addTemplate(), &VLServicesBarAppearance::removeTemplate()}) {
        EXPECT_EQ(centreOf(*icon), QColor(Qt::black));
        EXPECT_EQ(icon->availableSizes(), (QList<QSize>{{12, 12}, {24, 24}}));
    }
    EXPECT_EQ(VLServicesBarAppearance::actionTemplate().availableSizes().size(), 2);
    EXPECT_EQ(VLServicesBarAppearance::arrowDown().availableSizes(),
              (QList<QSize>{{5, 3}, {10, 6}}));

    // A theme with "list-add" only.
    QTemporaryDir dir;
    QDir(dir.path()).mkpath("hrltest/16x16/actions");
    QFile index(dir.path() + "/hrltest/index.theme");
    ASSERT_TRUE(index.open(QIODevice::WriteOnly));
    index.write("[Icon Theme]\nName=hrltest\nDirectories=16x16/actions\n\n"
                "[16x16/actions]\nSize=16\nContext=Actions\nType=Fixed\n");
    index.close();
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(dir.path() + "/hrltest/16x16/actions/list-add.png"));
    QIcon::setThemeSearchPaths({dir.path()});
    QIcon::setThemeName(QStringLiteral("hrltest"));
    EXPECT_EQ(centreOf(VLServicesBarAppearance::addTemplate()), QColor(Qt::red));
    EXPECT_EQ(centreOf(VLServicesBarAppearance::removeTemplate()), QColor(Qt::black));

    QIcon::setThemeSearchPaths(savedPaths);
    QIcon::setThemeName(savedTheme);
}

TEST(IntegralRectInView, WholeUnitsOfTheWindowOrAnotherView) {
    QWidget window, elsewhere;
    auto* bar = new QWidget(&window);
    bar->move(10, 20);
    EXPECT_EQ(IntegralRectInView(*bar, nullptr, QRectF(0.5, 0.25, 10.2, 3.5)), QRectF(0, 0, 11, 4));
    EXPECT_EQ(IntegralRectInView(*bar, nullptr, QRectF(1, 2, 3, 4)), QRectF(1, 2, 3, 4));
    // A view that is not an ancestor is reached through the screen.
    window.move(0, 0);
    elsewhere.move(0, 0);
    EXPECT_EQ(IntegralRectInView(*bar, &elsewhere, QRectF(-0.5, 0.5, 1, 1)), QRectF(-1, 0, 2, 2));
}

TEST(VLServicesBarAppearance, Metrics) {
    EXPECT_EQ(VLServicesBarAppearance::bottomBarHeight(), 24);
    EXPECT_EQ(VLServicesBarAppearance::buttonWidth(), 27);
    EXPECT_EQ(VLServicesBarAppearance::resizeRectFromViewRect(QRectF(10, 20, 100, 23)),
              QRectF(98, 26, 7, 10));
    EXPECT_EQ(VLServicesBarAppearance::backgroundGradient().size(), 4);
    EXPECT_EQ(VLServicesBarAppearance::disabledButtonBackgroundGradient()[2].second,
              QColor::fromRgbF(232 / 255.0, 232 / 255.0, 232 / 255.0));
}

} // namespace
} // namespace hrl
