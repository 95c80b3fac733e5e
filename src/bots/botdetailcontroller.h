#pragma once

#include "botlibrarymodel.h"
#include "openroutermodel.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

// The state and operations of the bot editor: the selected library bot's fields,
// read from and written straight into the library's row of that bot, the model
// catalogue for the picker, and the export to the clipboard with its toast.
// Showing the catalogue never changes a bot: only the person's pick sets its model.
class BotDetailController : public QObject, public QQmlParserStatus {
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    // The library whose bot is edited; made in QML, the shared one unless another is set.
    Q_PROPERTY(BotLibraryModel *library READ library WRITE setLibrary NOTIFY libraryChanged)
    Q_PROPERTY(QString botId READ botId WRITE setBotId NOTIFY botIdChanged)
    Q_PROPERTY(bool hasBot READ hasBot NOTIFY hasBotChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(
        QString systemPrompt READ systemPrompt WRITE setSystemPrompt NOTIFY systemPromptChanged)
    Q_PROPERTY(QString toastMessage READ toastMessage NOTIFY toastMessageChanged)
    // One {id, name} map per catalogue entry, in catalogue order.
    Q_PROPERTY(QVariantList availableModels READ availableModelsList NOTIFY availableModelsChanged)
    Q_PROPERTY(bool isLoadingModels READ isLoadingModels NOTIFY isLoadingModelsChanged)
    Q_PROPERTY(QString modelError READ modelError NOTIFY modelErrorChanged)
    // Why there is no catalogue: the last error, or else that no key is set.
    Q_PROPERTY(QString modelNote READ modelNote NOTIFY modelErrorChanged)
    // The catalogue could not be loaded (not for want of a key): the row offers Retry.
    Q_PROPERTY(bool modelLoadFailed READ modelLoadFailed NOTIFY modelErrorChanged)
    // The catalogue entry of the bot's model and its index, or none and -1.
    Q_PROPERTY(bool hasCurrentModelInfo READ hasCurrentModelInfo NOTIFY currentModelChanged)
    Q_PROPERTY(
        OpenRouterModel currentModelInfo READ currentModelInfoOrEmpty NOTIFY currentModelChanged)
    Q_PROPERTY(int currentModelIndex READ currentModelIndex NOTIFY currentModelChanged)
    // The bot has a model of its own that the loaded catalogue does not list; it keeps it.
    Q_PROPERTY(bool modelUnlisted READ modelUnlisted NOTIFY currentModelChanged)

public:
    // Where the catalogue stands, as far as the row's note is concerned.
    enum class ModelState { NotLoaded, NoKey, Failed, Loaded };

    explicit BotDetailController(QObject *parent = nullptr);
    explicit BotDetailController(BotLibraryModel *library, QObject *parent = nullptr);

    void classBegin() override {}
    void componentComplete() override;

    BotLibraryModel *library() const { return m_library; }
    void setLibrary(BotLibraryModel *library);
    QString botId() const { return m_botId; }
    void setBotId(const QString &botId);
    bool hasBot() const { return m_bot.has_value(); }
    QString name() const { return m_bot ? m_bot->name : QString(); }
    void setName(const QString &name) { writeField(&BotLibraryModel::setName, name); }
    QString model() const { return m_bot ? m_bot->model : QString(); }
    void setModel(const QString &model) { writeField(&BotLibraryModel::setModel, model); }
    QString systemPrompt() const { return m_bot ? m_bot->systemPrompt : QString(); }
    void setSystemPrompt(const QString &prompt)
    {
        writeField(&BotLibraryModel::setSystemPrompt, prompt);
    }

    QString toastMessage() const { return m_toastMessage; }
    const QList<OpenRouterModel> &availableModels() const { return m_models; }
    QVariantList availableModelsList() const;
    bool isLoadingModels() const { return m_isLoadingModels; }
    QString modelError() const { return m_modelError; }
    QString modelNote() const;
    bool modelLoadFailed() const { return m_modelState == ModelState::Failed; }
    static QString noApiKeyText() { return tr("Set API key in Settings"); }
    static QString emptyCatalogueText() { return tr("The model catalogue is empty"); }
    // The first model whose name starts with `prefix`, ignoring case; -1 for none.
    Q_INVOKABLE int modelIndexWithPrefix(const QString &prefix) const;

    std::optional<OpenRouterModel> currentModelInfo() const;
    bool hasCurrentModelInfo() const { return currentModelIndex() >= 0; }
    OpenRouterModel currentModelInfoOrEmpty() const
    {
        return currentModelInfo().value_or(OpenRouterModel{});
    }
    int currentModelIndex() const;
    bool modelUnlisted() const
    {
        return m_bot && !m_bot->model.isEmpty() && !m_models.isEmpty() && currentModelIndex() < 0;
    }

    // Reads the API key afresh, then asks the catalogue for the picker; once per showing.
    Q_INVOKABLE void loadModels();
    // Puts the bot as pretty-printed JSON on the clipboard and shows a toast.
    Q_INVOKABLE void exportToClipboard();

    // How long each export's toast timer runs; tests shorten it.
    std::chrono::milliseconds toastDuration() const { return m_toastDuration; }
    void setToastDuration(std::chrono::milliseconds duration) { m_toastDuration = duration; }

signals:
    void libraryChanged();
    void botIdChanged();
    void hasBotChanged();
    void nameChanged();
    void modelChanged();
    void systemPromptChanged();
    void toastMessageChanged();
    void availableModelsChanged();
    void isLoadingModelsChanged();
    void modelErrorChanged();
    void currentModelChanged();

private:
    using FieldSetter = bool (BotLibraryModel::*)(int row, const QString &value);
    void writeField(FieldSetter setter, const QString &value);
    void refresh();
    void applyCatalogue(const QList<OpenRouterModel> &models);
    void setLoading(bool loading);
    void setModelError(ModelState state, const QString &error);
    void setToastMessage(const QString &message);

    QPointer<BotLibraryModel> m_library;
    QString m_botId;
    std::optional<Bot> m_bot; // the library's current copy, kept to notify only on change
    QList<OpenRouterModel> m_models;
    ModelState m_modelState = ModelState::NotLoaded;
    bool m_isLoadingModels = false;
    bool m_readingKey = false;
    QString m_modelError;
    QString m_toastMessage;
    std::chrono::milliseconds m_toastDuration{2000};
};
