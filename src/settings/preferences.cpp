/*
 * Reads and writes user preferences as entries of one INI file. Getters ask QSettings on each call
 * and supply a default when the key is absent; setters pass the new and current values to
 * update(), which stores, syncs and then signals. Scale, zoom and font family are computed on
 * request from those getters and never stored, so a change signal is enough to refresh them. The
 * zoom methods go through setFontSize() and so follow the same path.
 */
#include "preferences.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontDatabase>
#include <QQmlEngine>
#include <QStandardPaths>

#include <cmath>

namespace {
// These are the entry names in the settings file, shared by getter and setter. Renaming one leaves
// the user's stored value unread and brings the default back.
constexpr char fontChoiceKey[] = "fontChoice";
constexpr char themeChoiceKey[] = "themeChoice";
constexpr char fontSizeKey[] = "fontSize";
constexpr char defaultBotIdKey[] = "defaultBotId";
constexpr char searchFoldersKey[] = "searchFolders";
constexpr char baseUrlKey[] = "openRouterBaseURL";
constexpr char replyFormattingKey[] = "replyFormatting";
constexpr char streamRepliesKey[] = "streamReplies";
} // namespace

Preferences::Preferences(const QString &settingsFile, QObject *parent)
    : QObject(parent), m_settings(std::make_unique<QSettings>(settingsFile, QSettings::IniFormat))
{
}

Preferences::~Preferences() = default;

Preferences *Preferences::instance()
{
    // Same file QSettings("Confabo", "Confabo") would use, following XDG_CONFIG_HOME.
    static Preferences *shared =
        new Preferences(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
                        QStringLiteral("/Confabo/Confabo.conf"));
    return shared;
}

Preferences *Preferences::create(QQmlEngine *, QJSEngine *)
{
    Preferences *shared = instance();
    // The QML engine would otherwise own the object it gets here and delete it on shutdown,
    // leaving the static pointer in instance() dangling.
    QQmlEngine::setObjectOwnership(shared, QQmlEngine::CppOwnership);
    return shared;
}

// The fallback applies only when the key is missing; a stored empty string comes back empty.
QString Preferences::text(const char *key, const QString &fallback) const
{
    return m_settings->value(QLatin1StringView(key), fallback).toString();
}

void Preferences::store(const char *key, const QVariant &value)
{
    m_settings->setValue(QLatin1StringView(key), value);
    // Writes the file now instead of at QSettings' next automatic sync.
    m_settings->sync();
}

QString Preferences::fontChoice() const
{
    return text(fontChoiceKey, QStringLiteral("system"));
}
QString Preferences::themeChoice() const
{
    return text(themeChoiceKey, QStringLiteral("dark"));
}
QString Preferences::defaultBotId() const
{
    return text(defaultBotIdKey, QString());
}

QString Preferences::openRouterBaseURL() const
{
    return text(baseUrlKey, QString::fromUtf16(defaultOpenRouterBaseURL));
}

QString Preferences::replyFormatting() const
{
    return text(replyFormattingKey, QStringLiteral("asWritten"));
}

void Preferences::setReplyFormatting(const QString &value)
{
    update(replyFormattingKey, value, replyFormatting(), &Preferences::replyFormattingChanged);
}

bool Preferences::formattedReplies() const
{
    return replyFormatting() == u"formatted";
}

bool Preferences::streamReplies() const
{
    return text(streamRepliesKey, QStringLiteral("false")) == u"true";
}

void Preferences::setStreamReplies(bool value)
{
    // Both sides are passed as text, the form streamReplies() reads. A stored "yes" counts as
    // "false" here, so setting false leaves "yes" in the file.
    update(streamRepliesKey, value ? QStringLiteral("true") : QStringLiteral("false"),
           streamReplies() ? QStringLiteral("true") : QStringLiteral("false"),
           &Preferences::streamRepliesChanged);
}

double Preferences::fontSize() const
{
    bool ok = false;
    // A missing key or unparsable text leaves ok false and gives 15. Zero, negative or infinite
    // sizes pass through, so uiScale() and zoomPercentFor() check for themselves.
    const double value = m_settings->value(QLatin1StringView(fontSizeKey)).toDouble(&ok);
    return ok ? value : defaultFontSize;
}

// `current` is the getter's result and may be a default, hence the contains() check: with no
// stored size, setFontSize(15) still writes 15 and signals. Pass both values in the same type, so
// that they compare as equals.
void Preferences::update(const char *key, const QVariant &value, const QVariant &current,
                         void (Preferences::*changed)())
{
    // Writing a value equal to the stored one changes nothing; a default is written
    // only when a user action sets it.
    if (m_settings->contains(QLatin1StringView(key)) && value == current)
        return;
    // Stored before the signal, because bindings call the getter again when it fires.
    store(key, value);
    emit(this->*changed)();
}

void Preferences::setFontChoice(const QString &value)
{
    update(fontChoiceKey, value, fontChoice(), &Preferences::fontChoiceChanged);
}

void Preferences::setThemeChoice(const QString &value)
{
    update(themeChoiceKey, value, themeChoice(), &Preferences::themeChoiceChanged);
}

void Preferences::setFontSize(double value)
{
    update(fontSizeKey, value, fontSize(), &Preferences::fontSizeChanged);
}

void Preferences::setDefaultBotId(const QString &value)
{
    update(defaultBotIdKey, value, defaultBotId(), &Preferences::defaultBotIdChanged);
}

void Preferences::setOpenRouterBaseURL(const QString &value)
{
    update(baseUrlKey, value, openRouterBaseURL(), &Preferences::openRouterBaseURLChanged);
}

QStringList Preferences::searchFolders() const
{
    // A missing key gives an empty list. Order counts when update() compares lists, so reordering
    // the folders is a change.
    return m_settings->value(QLatin1StringView(searchFoldersKey)).toStringList();
}

void Preferences::setSearchFolders(const QStringList &folders)
{
    update(searchFoldersKey, folders, searchFolders(), &Preferences::searchFoldersChanged);
}

double Preferences::uiScale() const
{
    // A size that is not a finite positive number would collapse every length of the window.
    const double size = fontSize();
    // For example, size 18 gives 18 / 15 = 1.2.
    return std::isfinite(size) && size > 0 ? size / defaultFontSize : 1.0;
}

int Preferences::zoomPercentFor(double fontSize)
{
    // Size 16 gives 106.67 and shows as 106; size 10 shows as 66. The range check comes before the
    // cast, since converting a double that does not fit an int is undefined.
    const double percent = fontSize / defaultFontSize * 100.0;
    if (!std::isfinite(percent) || std::fabs(percent) >= 2147483647.0)
        return 100;
    return int(percent); // truncation toward zero
}

int Preferences::zoomPercent() const
{
    return zoomPercentFor(fontSize());
}

QString Preferences::zoomText() const
{
    return tr("Zoom: %1%").arg(zoomPercent());
}

Preferences::FontDesign Preferences::fontDesignFor(const QString &fontChoice)
{
    if (fontChoice == u"serif")
        return SerifDesign;
    if (fontChoice == u"monospace")
        return MonospacedDesign;
    return SystemDesign;
}

Preferences::ColorScheme Preferences::colorSchemeFor(const QString &themeChoice)
{
    if (themeChoice == u"dark")
        return Dark;
    if (themeChoice == u"light")
        return Light;
    // Reached by any other stored text. With nothing stored, colorScheme() gets "dark" from
    // themeChoice() and never comes here.
    return FollowSystem;
}

Preferences::FontDesign Preferences::fontDesign() const
{
    return fontDesignFor(fontChoice());
}
Preferences::ColorScheme Preferences::colorScheme() const
{
    return colorSchemeFor(themeChoice());
}

QString Preferences::fontFamily() const
{
    switch (fontDesign()) {
    case SerifDesign: {
        QFont font;
        font.setStyleHint(QFont::Serif);
        // QFontDatabase has no system font for serif, so the family is resolved from the style
        // hint.
        return font.defaultFamily();
    }
    case MonospacedDesign:
        return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
    case SystemDesign:
        break;
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}

// A stored size that is not a number would stay one forever; zoom from 100 % instead.
static double zoomBase(double size)
{
    return std::isnan(size) ? Preferences::defaultFontSize : size;
}

void Preferences::zoomIn()
{
    // Only the upper end is limited: a stored 30 drops to 24, while a stored 5 becomes 6. At a
    // stored 24 the result is 24 again and update() does nothing.
    setFontSize(std::min(zoomBase(fontSize()) + fontSizeStep, maximumFontSize));
}

void Preferences::zoomOut()
{
    // Mirror of zoomIn(): a stored 5 rises to 10, a stored 30 becomes 29.
    setFontSize(std::max(zoomBase(fontSize()) - fontSizeStep, minimumFontSize));
}

void Preferences::resetZoom()
{
    // Stores 15 explicitly; the key is not removed.
    setFontSize(defaultFontSize);
}
