#pragma once

#include <QObject>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <memory>

class QQmlEngine;
class QJSEngine;

// The appearance preferences and the default bot, one shared observable object
// over the per-user settings file. Defaults are never written; stored values are
// used as they are. Views only bind to what this object derives.
class Preferences : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString fontChoice READ fontChoice WRITE setFontChoice NOTIFY fontChoiceChanged)
    Q_PROPERTY(QString themeChoice READ themeChoice WRITE setThemeChoice NOTIFY themeChoiceChanged)
    Q_PROPERTY(double fontSize READ fontSize WRITE setFontSize NOTIFY fontSizeChanged)
    Q_PROPERTY(
        QString defaultBotId READ defaultBotId WRITE setDefaultBotId NOTIFY defaultBotIdChanged)
    Q_PROPERTY(QString openRouterBaseURL READ openRouterBaseURL WRITE setOpenRouterBaseURL NOTIFY
                   openRouterBaseURLChanged)
    // How replies are shown: "asWritten" (inline Markdown only) or "formatted" (blocks too).
    Q_PROPERTY(QString replyFormatting READ replyFormatting WRITE setReplyFormatting NOTIFY
                   replyFormattingChanged)
    Q_PROPERTY(bool formattedReplies READ formattedReplies NOTIFY replyFormattingChanged)
    // Replies are asked for as a stream and shown while they are written.
    Q_PROPERTY(
        bool streamReplies READ streamReplies WRITE setStreamReplies NOTIFY streamRepliesChanged)
    // The folders Find in Conversations searches besides the recent files.
    Q_PROPERTY(QStringList searchFolders READ searchFolders WRITE setSearchFolders NOTIFY
                   searchFoldersChanged)
    Q_PROPERTY(double uiScale READ uiScale NOTIFY fontSizeChanged)
    Q_PROPERTY(int zoomPercent READ zoomPercent NOTIFY fontSizeChanged)
    Q_PROPERTY(QString zoomText READ zoomText NOTIFY fontSizeChanged)
    Q_PROPERTY(QString fontFamily READ fontFamily NOTIFY fontChoiceChanged)
    Q_PROPERTY(ColorScheme colorScheme READ colorScheme NOTIFY themeChoiceChanged)
    // The zoom range, in font size points.
    Q_PROPERTY(double fontSizeMinimum READ fontSizeMinimum CONSTANT)
    Q_PROPERTY(double fontSizeMaximum READ fontSizeMaximum CONSTANT)
    Q_PROPERTY(double fontSizeStepSize READ fontSizeStepSize CONSTANT)

public:
    enum FontDesign { SystemDesign, SerifDesign, MonospacedDesign };
    Q_ENUM(FontDesign)
    enum ColorScheme { Dark, Light, FollowSystem };
    Q_ENUM(ColorScheme)

    static constexpr char16_t defaultOpenRouterBaseURL[] = u"https://openrouter.ai";
    static constexpr double defaultFontSize = 15;
    static constexpr double minimumFontSize = 10;
    static constexpr double maximumFontSize = 24;
    static constexpr double fontSizeStep = 1; // one zoom step

    // Reads and writes the given settings file (tests use a temporary one).
    explicit Preferences(const QString &settingsFile, QObject *parent = nullptr);
    ~Preferences() override;

    // The process's one instance, over $XDG_CONFIG_HOME/Confabo/Confabo.conf.
    static Preferences *instance();
    static Preferences *create(QQmlEngine *, QJSEngine *);

    QString fontChoice() const;
    void setFontChoice(const QString &value);
    QString themeChoice() const;
    void setThemeChoice(const QString &value);
    double fontSize() const;
    void setFontSize(double value);
    QString defaultBotId() const;
    void setDefaultBotId(const QString &value);
    QString openRouterBaseURL() const;
    void setOpenRouterBaseURL(const QString &value);
    QString replyFormatting() const;
    void setReplyFormatting(const QString &value);
    // Exactly "formatted"; any other value shows replies as written.
    bool formattedReplies() const;
    // Only a stored "true" turns streaming on.
    bool streamReplies() const;
    void setStreamReplies(bool value);
    QStringList searchFolders() const;
    void setSearchFolders(const QStringList &folders);

    static double fontSizeMinimum() { return minimumFontSize; }
    static double fontSizeMaximum() { return maximumFontSize; }
    static double fontSizeStepSize() { return fontSizeStep; }

    double uiScale() const;
    int zoomPercent() const;
    QString zoomText() const;
    FontDesign fontDesign() const;
    QString fontFamily() const;
    ColorScheme colorScheme() const;

    static FontDesign fontDesignFor(const QString &fontChoice);
    static ColorScheme colorSchemeFor(const QString &themeChoice);
    static int zoomPercentFor(double fontSize);

    Q_INVOKABLE void zoomIn();
    Q_INVOKABLE void zoomOut();
    // Back to 100%.
    Q_INVOKABLE void resetZoom();

signals:
    void fontChoiceChanged();
    void themeChoiceChanged();
    void fontSizeChanged();
    void defaultBotIdChanged();
    void openRouterBaseURLChanged();
    void replyFormattingChanged();
    void streamRepliesChanged();
    void searchFoldersChanged();

private:
    QString text(const char *key, const QString &fallback) const;
    void store(const char *key, const QVariant &value);
    void update(const char *key, const QVariant &value, const QVariant &current,
                void (Preferences::*changed)());

    std::unique_ptr<QSettings> m_settings;
};
