/*
 * Builds a pane over the updater's settings; clicks go straight to the updater, and no setting is
 * kept here. The constructor creates the widgets, fills them and registers for three
 * notifications, and connects the clicks last. Each of those notifications refills just the
 * last-check line, the result label and the button's title. The two check boxes are read from the
 * updater once, during construction.
 */
#include "SoftwareUpdatePreferences.h"

#include "SoftwareUpdateSettings.h"

#include "model/DateTimePreferences.h"
#include "model/MessageNames.h"
#include "platform/bundles/Bundle.h"
#include "platform/process/NotificationCenter.h"
#include "platform/text/IcuText.h"
#include "platform/text/TextFormat.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>
#include <unicode/datefmt.h>
#include <unicode/smpdtfmt.h>

namespace hrl {

namespace {

QString L(const char* key) {
    return Bundle::mainBundle().localizedString(QString::fromLatin1(key));
}

// Full date and short time in the user's locale and calendar, in the local zone, through the
// service's general formatter (its AM and PM are the program's own); a formatter of the
// bundle's locale when the user's gives no pattern for either.
QString lastCheckDateString(VLDateTimePreferences& service, Date date) {
    // ICU hands over ownership of the new formatter, and gives null when it can't build one, so
    // the result may be empty.
    const auto formatter = [&](const icu::Locale& locale) {
        return std::unique_ptr<icu::DateFormat>(icu::DateFormat::createDateTimeInstance(
            icu::DateFormat::kFull, icu::DateFormat::kShort, locale));
    };
    // Gives an empty pattern for a null formatter as well as for one that is no SimpleDateFormat,
    // because the cast yields null in both cases. Callers needn't tell the two apart.
    const auto pattern = [](const icu::DateFormat* f) {
        icu::UnicodeString p;
        if (const auto* s = dynamic_cast<const icu::SimpleDateFormat*>(f))
            s->toPattern(p);
        return p;
    };
    // The date and the time style are tested apart: a combined pattern could be non-empty although
    // one half is missing.
    const auto hasPatterns = [&](const icu::Locale& locale) {
        const std::unique_ptr<icu::DateFormat> d(
            icu::DateFormat::createDateInstance(icu::DateFormat::kFull, locale));
        const std::unique_ptr<icu::DateFormat> t(
            icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, locale));
        return !pattern(d.get()).isEmpty() && !pattern(t.get()).isEmpty();
    };
    const icu::Locale& current = service.currentLocale();
    // Keeps the fallback formatter alive until the text is made; f points either to it or to the
    // service's formatter, which isn't owned here.
    std::unique_ptr<icu::DateFormat> own;
    icu::DateFormat* f = nullptr;
    if (hasPatterns(current)) {
        const std::unique_ptr<icu::DateFormat> styles = formatter(current);
        // This is the service's own object, not a copy: the pattern set here and the zone set
        // below stay in it after the return.
        icu::SimpleDateFormat& general = service.generalFormatter();
        general.applyPattern(pattern(styles.get()));
        f = &general;
    } else {
        // The locale's name is itself a localized string, so each translation of the bundle can
        // name its own.
        own = formatter(icu::Locale(L("LocaleIdentifier").toUtf8().constData()));
        if (!own)
            return date.toIsoString();
        // The formatter takes ownership of the calendar, hence release(). This has to precede
        // setTimeZone(), as ICU keeps the zone in the calendar and a later calendar would replace
        // it.
        own->adoptCalendar(service.currentCalendar().release());
        f = own.get();
    }
    f->setTimeZone(service.localTimeZone());
    icu::UnicodeString text;
    f->format(date.toUDate(), text);
    return fromIcu(text);
}

} // namespace

SoftwareUpdatePreferences::SoftwareUpdatePreferences(SoftwareUpdateSettings& updater,
                                                     VLDateTimePreferences* dateTime,
                                                     QObject* parent)
    : WindowViewController(parent), m_updater(updater), m_dateTime(dateTime) {
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("SoftwareUpdate"));
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(20, 20, 20, 20);
    m_automaticallyCheckForUpdates = new QCheckBox(L("AutomaticallyCheckForUpdates"));
    column->addWidget(m_automaticallyCheckForUpdates);
    m_downloadLocationsInBackground = new QCheckBox(L("DownloadLocationsInBackground"));
    auto* indented = new QVBoxLayout;
    indented->setContentsMargins(20, 0, 0, 0);
    indented->addWidget(m_downloadLocationsInBackground);
    m_message = new QLabel(L("DownloadLocationsMessage"));
    m_message->setWordWrap(true);
    m_message->setIndent(22);
    indented->addWidget(m_message);
    column->addLayout(indented);
    column->addSpacing(16);
    auto* row = new QHBoxLayout;
    m_checkResult = new QLabel(L("CheckResult"));
    QFont bold = m_checkResult->font();
    bold.setBold(true);
    m_checkResult->setFont(bold);
    row->addWidget(m_checkResult);
    row->addStretch();
    m_checkNow = new QPushButton(L("CheckNow"));
    row->addWidget(m_checkNow);
    column->addLayout(row);
    m_lastCheck = new QLabel;
    m_lastCheck->setAlignment(Qt::AlignRight);
    column->addWidget(m_lastCheck);
    column->addStretch();
    view->setMinimumWidth(480);
    setView(view);
    // Needs every widget above to exist. It also comes before adjustSize(), so that the size takes
    // in the filled last-check line and whether the result label shows.
    awakeFromNib();
    // The hosting window sizes itself to the pane's view.
    view->adjustSize();
    setViewInitialFirstResponder(m_automaticallyCheckForUpdates);

    // clicked() is sent for the user's clicks but not for setChecked(), so filling the boxes never
    // writes back to the updater.
    connect(m_automaticallyCheckForUpdates, &QCheckBox::clicked, this,
            &SoftwareUpdatePreferences::onAutomaticallyCheckForUpdates);
    connect(m_downloadLocationsInBackground, &QCheckBox::clicked, this,
            &SoftwareUpdatePreferences::onDownloadLocationsInBackground);
    connect(m_checkNow, &QPushButton::clicked, this, &SoftwareUpdatePreferences::onCheckNow);
}

SoftwareUpdatePreferences::~SoftwareUpdatePreferences() {
    // The observers capture this, so they must be gone before the object is.
    NotificationCenter::defaultCenter().removeObserver(this);
}

void SoftwareUpdatePreferences::awakeFromNib() {
    m_automaticallyCheckForUpdates->setChecked(m_updater.automaticallyCheckForUpdates());
    m_downloadLocationsInBackground->setChecked(m_updater.downloadLocationsInBackground());
    // The background download depends on the automatic checks, so its row starts out enabled or
    // disabled by that setting.
    enableBackgroundDownload(m_updater.automaticallyCheckForUpdates());
    _fillLastCheckAndResult();
    NotificationCenter& center = NotificationCenter::defaultCenter();
    for (const QLatin1String name :
         {msg::CheckForUpdatesChanged, msg::DateTimePreferencesDidChange, msg::DateTimeDidChange})
        center.addObserver(this, name, std::nullopt,
                           [this](const Notification&) { onCheckForUpdatesChanged(); });
}

// Only the enabled state changes: the box keeps its check mark, and the updater its stored
// setting, while the row is disabled.
void SoftwareUpdatePreferences::enableBackgroundDownload(bool enabled) {
    m_downloadLocationsInBackground->setEnabled(enabled);
    m_message->setEnabled(enabled);
    QPalette palette = m_message->palette();
    palette.setColor(QPalette::WindowText,
                     m_message->palette().color(enabled ? QPalette::Active : QPalette::Disabled,
                                                QPalette::WindowText));
    m_message->setPalette(palette);
}

void SoftwareUpdatePreferences::onAutomaticallyCheckForUpdates(bool on) {
    enableBackgroundDownload(on);
    m_updater.setAutomaticallyCheckForUpdates(on);
}

void SoftwareUpdatePreferences::onDownloadLocationsInBackground(bool on) {
    m_updater.setDownloadLocationsInBackground(on);
}

// The labels aren't touched here; they change when one of the observed notifications arrives.
void SoftwareUpdatePreferences::onCheckNow() {
    m_updater.checkForUpdates();
}

void SoftwareUpdatePreferences::onCheckForUpdatesChanged() {
    _fillLastCheckAndResult();
}

// Turns the updater's result number into three widgets. With a date, 2 gives the "LastCheck" line,
// a visible result label and "ShowUpdates"; 0 gives the same line, but a hidden label and
// "CheckNow"; -1 gives "LastAttempt" with the label hidden.
void SoftwareUpdatePreferences::_fillLastCheckAndResult() {
    const qint64 r = m_updater.updateResult();
    QString line;
    // Tested first, because -5 would otherwise fall under "LastAttempt" like the other negative
    // numbers. The date isn't asked for.
    if (r == -5) {
        line = formatText(L("LastCheck"), {L("NeverChecked")});
    } else {
        VLDateTimePreferences& service = m_dateTime ? *m_dateTime : VLDateTimePreferences::prefs();
        const std::optional<Date> date = m_updater.updateDate();
        const QString when = date ? lastCheckDateString(service, *date) : L("NeverChecked");
        line = formatText(L(r >= 0 && r <= 7 ? "LastCheck" : "LastAttempt"), {when});
    }
    // Narrower than the range 0 to 7 above: 0, 5 and 7 count as a check but leave the button on
    // "CheckNow".
    const bool actionable = r == 1 || r == 2 || r == 3 || r == 4 || r == 6;
    m_checkResult->setVisible(actionable);
    m_checkNow->setText(L(actionable ? "ShowUpdates" : "CheckNow"));
    m_lastCheck->setText(line);
}

} // namespace hrl
