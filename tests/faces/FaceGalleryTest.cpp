// Every face kind and look in one window, for looking at under a real X server:
//   xvfb-run -a sh -c 'openbox & QT_QPA_PLATFORM=xcb build/tests/faces_tests
//       --gtest_also_run_disabled_tests --gtest_filter=FaceGallery.*'
// HRL_GALLERY_SECONDS sets how long it stays up (5), HRL_GALLERY_DARK shows the dark faces.
#include "faces/AnalogClockView.h"
#include "faces/DigitalClockView.h"
#include "faces/LabelImage.h"

#include "controls/tables/ColumnToggle.h"
#include "controls/tables/PopupTableHeaderCell.h"
#include "controls/tables/PopupTableHeaderView.h"
#include "model/ClocksList.h"
#include "model/DefaultsKeys.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableWidget>
#include <QTimer>
#include <gtest/gtest.h>

#include "../model/ClockFixtures.h"
#include "../model/DateTimeServiceFixture.h"

namespace hrl {
namespace {

using namespace test;

// The table is its own toggle controller: columnToggleController() hands out this, so the
// controller lives exactly as long as the table and needs no owner of its own.
class GalleryTable final : public QTableWidget, public ColumnToggleTable, public ColumnToggleController {
public:
    GalleryTable() : QTableWidget(2, 2) {
        // The header goes into the table before anything is set per column: a header view has no
        // sections until the table has given it its model, and resizing a missing section does
        // nothing.
        auto* header = new PopupTableHeaderView(this);
        setHorizontalHeader(header);
        header->setSortIndicatorShown(true);
        header->setSortIndicator(0, Qt::AscendingOrder);
        header->setHeaderCell(0, std::make_unique<PopupTableHeaderCell>(QStringLiteral("City")));
        header->setHeaderCell(1, std::make_unique<TruncatedTableHeaderCell>(QStringLiteral("Country of the city")));
        header->resizeSection(0, 140);
        header->resizeSection(1, 90);
        setItem(0, 0, new QTableWidgetItem(QStringLiteral("Paris")));
        setItem(0, 1, new QTableWidgetItem(QStringLiteral("France")));
        setItem(1, 0, new QTableWidgetItem(QStringLiteral("Tokyo")));
        setItem(1, 1, new QTableWidgetItem(QStringLiteral("Japan")));
        // The sections take 140 + 90 = 230 of the 260 pixels; the rest is left for the row numbers
        // and the frame.
        setFixedSize(260, 90);
    }
    bool allowColumnToggle() const override { return true; }
    const ColumnToggleController* columnToggleController() const override { return this; }
    QString columnIdentifier(int i) const override { return i == 0 ? column::kCity : QStringLiteral("Country"); }
    // One column can be toggled and the other cannot, so both cases are present in the one header.
    bool columnIsTogglable(const QString& id) const override { return id == column::kCity; }
};

class FaceGallery : public DateTimeServiceTest {};

// The DISABLED_ prefix keeps this out of normal runs, where it would only hold things up: it
// checks nothing and leaves the judging to whoever looks at the window.
TEST_F(FaceGallery, DISABLED_ShowsEveryFace) {
    gPreferences = &preferences;
    make("en_US");
    // Being set is enough, so HRL_GALLERY_DARK=0 shows the dark faces too.
    const bool dark = qEnvironmentVariableIsSet("HRL_GALLERY_DARK");
    preferences.setBool(key::PaletteDarkBackground, dark);
    QList<Dict> records;
    // The offset is in seconds. A record's place in the list is the index that make() is given
    // below, so the order of the add() calls matters.
    const auto add = [&](const QString& name, int offset, bool seconds, bool beats, bool utc) {
        Dict c = zoneClock(name, 0, offset);
        c.insert(field::ShowSeconds, seconds);
        c.insert(field::UseBeats, beats);
        c.insert(field::ShowUTCOffset, utc);
        c.insert(field::ShowDateChange, true);
        records << c;
    };
    // Index 0 serves the plain, labelled, pressed and moving faces, 1 the seconds with UTC offset,
    // 2 the beats and 3 the small analog face.
    add(QStringLiteral("UTC"), 0, false, false, false);
    add(QStringLiteral("JST"), 9 * 3600, true, false, true);
    add(QStringLiteral("BMT"), 3600, false, true, false);
    add(QStringLiteral("PST"), -8 * 3600, true, false, false);
    ClocksList list(arrayOf(records), false, preferences, [] { return MachineLocation{}; }, service.get());
    const Date date = Date::fromCivilUTC(2024, 3, 5, 10, 8, 42);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(13);

    QWidget window;
    window.setWindowTitle(dark ? QStringLiteral("Faces, dark") : QStringLiteral("Faces, light"));
    auto* grid = new QGridLayout(&window);
    const QBrush labelColours[] = {QColor(230, 60, 50), QColor(60, 140, 230), QColor(80, 190, 80)};
    // Both lambdas below read this by reference: make() passes it to the face and place() uses it
    // as the grid column. It must therefore move on after each place(), and not between a make()
    // and its place().
    int column = 0;
    std::vector<ClockView*> ticking;
    const auto place = [&](ClockView* face, int row, const QString& caption) {
        // A face that already has an old image is in the middle of a transition. It is kept out of
        // the ticking ones, so its date stays put; this works only if setOldImage() is called
        // before place().
        if (face->oldImage().isNull())
            ticking.push_back(face);
        auto* box = new QWidget;
        // The 18 extra pixels hold the caption: a gap of 2 and a height of 16. The grid gives the
        // box to the window, which then deletes box, face and caption together.
        box->setFixedSize(face->size() + QSize(0, 18));
        face->setParent(box);
        face->move(0, 0);
        auto* text = new QLabel(caption, box);
        text->setGeometry(0, face->height() + 2, 160, 16);
        grid->addWidget(box, row, column);
    };
    // Row 0: digital faces: plain, label styles 0, 1, 2, pressed, seconds, beats, mid-transition.
    // Row 1: analog faces at scale 1 and 0.6, the same looks.
    for (int row = 0; row < 2; ++row) {
        column = 0;
        // The face has no parent yet; place() has to follow, or nothing owns it.
        const auto make = [&](qint64 index, double scale) -> ClockView* {
            ClockView* f;
            if (row == 0)
                f = new DigitalClockView(date, index, column, font, scale, 1.0, {}, {-1, -1}, {-1, -1}, &list,
                                         service.get());
            else
                f = new AnalogClockView(date, index, column, font, scale, 1.0, {}, {-1, -1}, {-1, -1}, &list,
                                        service.get());
            // Neither flag is among the constructor's arguments, so both are read from the list
            // for the same index.
            f->setUseBeats(list.useBeatsAtIndex(index));
            f->setShowSeconds(list.showSecondsAtIndex(index));
            return f;
        };
        place(make(0, 1.0), row, QStringLiteral("plain"));
        ++column;
        // Style and column advance together, which puts styles 0, 1 and 2 in columns 1, 2 and 3.
        for (int style = 0; style < 3; ++style, ++column) {
            ClockView* f = make(0, 1.0);
            f->setLabelColor(labelColours[style]);
            f->setLabelStyle(style);
            place(f, row, QStringLiteral("label style %1").arg(style));
        }
        ClockView* pressed = make(0, 1.0);
        pressed->setLabelColor(labelColours[0]);
        pressed->highlight(true);
        place(pressed, row, QStringLiteral("pressed"));
        ++column;
        place(make(1, 1.0), row, QStringLiteral("seconds, UTC offset"));
        ++column;
        place(make(2, 1.0), row, QStringLiteral("beats"));
        ++column;
        // The analog row has one face more, so its moving face lands in column 8 and the digital
        // one in column 7.
        if (row == 1) {
            place(make(3, 0.6), row, QStringLiteral("scale 0.6"));
            ++column;
        }
        // The order matters: the image at 10:08:42 is taken as the old one before the date moves
        // five hours on to 15:08:42, and only then is the new one drawn. Swapped, both images
        // would show the same time.
        ClockView* moving = make(0, 1.0);
        moving->setOldImage(moving->imageWithOpacity(1.0));
        moving->setDate(date.addingSeconds(3600 * 5), 3);
        QImage next = moving->imageWithOpacity(1.0);
        moving->setNewImage(next);
        moving->setEffect(row == 0 ? 3 : 2);
        moving->setFraction(0.5);
        place(moving, row, row == 0 ? QStringLiteral("rising, half way") : QStringLiteral("sliding, half way"));
    }
    // Row 2: the ten label images and a header with its plate.
    auto* labels = new QWidget;
    auto* labelRow = new QHBoxLayout(labels);
    const QColor colours[] = {QColor(255, 59, 48), QColor(255, 149, 0), QColor(255, 204, 0), QColor(52, 199, 89),
                              QColor(0, 122, 255), QColor(175, 82, 222), QColor(142, 142, 147),
                              QColor(90, 200, 250), QColor(255, 45, 85), QColor(162, 132, 94)};
    for (const QColor& c : colours) {
        // The label image lives for one turn of the loop; the pixmap made from it is what the
        // QLabel keeps.
        LabelImage image(QSizeF(20, 12));
        image.renderWithColor(c);
        auto* shown = new QLabel;
        shown->setPixmap(QPixmap::fromImage(image.image()));
        labelRow->addWidget(shown);
    }
    LabelImage disc(QSizeF(20, 16));
    // The second argument asks for a disc in a square of 10 points at the left, its bottom at
    // floor((16 - 10) / 2) - 1 = 2. The right half of the 20 points is not painted.
    disc.renderWithColor(QColor(0, 122, 255), 10.0);
    auto* discLabel = new QLabel;
    discLabel->setPixmap(QPixmap::fromImage(disc.image()));
    labelRow->addWidget(discLabel);
    grid->addWidget(labels, 2, 0, 1, 4);
    auto* table = new GalleryTable;
    grid->addWidget(table, 2, 4, 1, 4);
    window.show();
    window.activateWindow();
    // The window is shown, made active and given a round of events first, so that the header is
    // laid out before it is told about the pointer.
    QApplication::setActiveWindow(&window);
    QApplication::processEvents();
    auto* header = static_cast<PopupTableHeaderView*>(table->horizontalHeader());
    header->setColumnToggleTracking(true);
    // This takes the place of a real pointer, which need not be over the header under a virtual X
    // server.
    header->_setMouseOver(true);

    // A value that is not a number reads as 0, which closes the window at once.
    const int seconds = qEnvironmentVariableIsSet("HRL_GALLERY_SECONDS")
                            ? qEnvironmentVariableIntValue("HRL_GALLERY_SECONDS")
                            : 5;
    // The faces tick as in the palette: each second redraws what changed.
    int elapsed = 0;
    QTimer tick;
    // The time shown counts the ticks from the fixed date, not the wall clock: after five ticks
    // the faces are at 10:08:47.
    QObject::connect(&tick, &QTimer::timeout, [&] {
        ++elapsed;
        for (ClockView* face : ticking)
            face->setDate(date.addingSeconds(elapsed));
    });
    tick.start(1000);
    QDeadlineTimer until(seconds * 1000);
    // Timers fire only while events are processed, so this loop is what keeps the faces ticking
    // until the time is up.
    while (!until.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    gPreferences = nullptr;
}

} // namespace
} // namespace hrl
