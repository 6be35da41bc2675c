#pragma once

// The Cities and Time Zones pane in a window of its own, over LocationsFixture's settings,
// with the fields typed into as a person would.
#include "../LocationsFixture.h"
#include "PaneWindowOrder.h"
#include "QuietPaneShell.h"

#include "panes/cities/CitiesAndTimeZones.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <memory>

namespace hrl::test {

class CitiesPaneTest : public LocationsTest {
protected:
    ~CitiesPaneTest() override { test::endWindowThenPane(ownedWindow, pane); }
    void makePane() {
        pane = std::make_unique<CitiesAndTimeZones>(shell);
        window.setCentralWidget(pane->view());
    }
    // The text as if pasted: the field's formatter is not asked.
    static void typeInto(QLineEdit* field, const QString& text) {
        field->setText(text);
        Q_EMIT field->textEdited(text);
    }
    // Key by key, through the field's formatter.
    static void typeKeys(QLineEdit* field, const QString& text) {
        field->clear();
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(field, &press);
        }
    }
    void selectCity(qint64 position) {
        pane->citiesTable().selectRows({pane->citiesTable().rowForLocationAtIndex(position)});
    }

    QuietPaneShell shell;
    std::unique_ptr<QMainWindow> ownedWindow = std::make_unique<QMainWindow>();
    QMainWindow& window = *ownedWindow;
    std::unique_ptr<CitiesAndTimeZones> pane;
};

} // namespace hrl::test
