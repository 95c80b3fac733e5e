#include "botdetailcontroller.h"
#include "apikey.h"
#include "botexport.h"
#include "modelservice.h"
#include "uuidtext.h"

#include <QClipboard>
#include <QCollator>
#include <QGuiApplication>
#include <QLocale>
#include <QTimer>

#include <algorithm>

BotDetailController::BotDetailController(QObject *parent) : QObject(parent)
{
    // A key set in Settings while this editor is open is used at once.
    connect(ApiKey::instance(), &ApiKey::changed, this, [this] {
        if (m_modelState == ModelState::NoKey && ApiKey::instance()->hasKey())
            loadModels();
    });
}

BotDetailController::BotDetailController(BotLibraryModel *library, QObject *parent)
    : BotDetailController(parent)
{
    setLibrary(library);
}

void BotDetailController::componentComplete()
{
    // Only now, so that a view given its own library never opens the shared store.
    if (!m_library)
        setLibrary(BotLibraryModel::instance());
}

void BotDetailController::setLibrary(BotLibraryModel *library)
{
    if (library == m_library)
        return;
    if (m_library)
        disconnect(m_library, nullptr, this, nullptr);
    m_library = library;
    if (library) {
        // Any change of the list may concern the bot or its row; refresh() notifies
        // only when the bot's fields really differ, so views keep their cursors.
        const auto refresh = [this] { this->refresh(); };
        connect(library, &QAbstractItemModel::dataChanged, this, refresh);
        connect(library, &QAbstractItemModel::rowsInserted, this, refresh);
        connect(library, &QAbstractItemModel::rowsRemoved, this, refresh);
        connect(library, &QAbstractItemModel::rowsMoved, this, refresh);
        connect(library, &QAbstractItemModel::modelReset, this, refresh);
    }
    emit libraryChanged();
    refresh();
}

void BotDetailController::setBotId(const QString &botId)
{
    if (botId == m_botId)
        return;
    m_botId = botId;
    emit botIdChanged();
    refresh();
}

void BotDetailController::refresh()
{
    std::optional<Bot> bot;
    if (const std::optional<QUuid> id = UuidText::parse(m_botId); id && m_library)
        bot = m_library->botWithId(*id);
    const auto fields = [](const std::optional<Bot> &b) {
        return b ? std::optional(b->snapshot()) : std::nullopt;
    };
    if (fields(bot) == fields(m_bot))
        return;
    // Each field tells only its own change: a view re-reading a text it did not
    // lose would move the caret of the field being typed in.
    const bool hadBot = hasBot();
    const QString oldName = name();
    const QString oldModel = model();
    const QString oldPrompt = systemPrompt();
    m_bot = std::move(bot);
    if (hasBot() != hadBot)
        emit hasBotChanged();
    if (name() != oldName)
        emit nameChanged();
    if (systemPrompt() != oldPrompt)
        emit systemPromptChanged();
    if (model() != oldModel) {
        emit modelChanged();
        emit currentModelChanged();
    }
}

void BotDetailController::writeField(FieldSetter setter, const QString &value)
{
    if (!m_bot || !m_library)
        return;
    (m_library->*setter)(m_library->rowOfId(m_botId), value);
}

QVariantList BotDetailController::availableModelsList() const
{
    QVariantList list;
    list.reserve(m_models.size());
    for (const OpenRouterModel &entry : m_models) {
        const QString details =
            tr("%1 context · %2 in · %3 out per 1M tokens")
                .arg(entry.formattedContextLength(), entry.formattedPromptPrice(),
                     entry.formattedCompletionPrice());
        list.append(QVariantMap{{QStringLiteral("id"), entry.id},
                                {QStringLiteral("name"), entry.name},
                                {QStringLiteral("details"), details}});
    }
    return list;
}

int BotDetailController::modelIndexWithPrefix(const QString &prefix) const
{
    if (prefix.isEmpty())
        return -1;
    for (qsizetype i = 0; i < m_models.size(); ++i) {
        if (m_models.at(i).name.startsWith(prefix, Qt::CaseInsensitive))
            return int(i);
    }
    return -1;
}

QString BotDetailController::modelNote() const
{
    switch (m_modelState) {
    case ModelState::Failed:
        return m_modelError;
    case ModelState::Loaded:
        return m_models.isEmpty() ? emptyCatalogueText() : QString();
    case ModelState::NotLoaded:
    case ModelState::NoKey:
        break;
    }
    return noApiKeyText();
}

int BotDetailController::currentModelIndex() const
{
    if (!m_bot)
        return -1;
    for (qsizetype i = 0; i < m_models.size(); ++i) {
        if (m_models.at(i).id == m_bot->model)
            return int(i);
    }
    return -1;
}

std::optional<OpenRouterModel> BotDetailController::currentModelInfo() const
{
    const int index = currentModelIndex();
    return index < 0 ? std::nullopt : std::optional(m_models.at(index));
}

void BotDetailController::loadModels()
{
    if (m_isLoadingModels || m_readingKey)
        return;
    m_readingKey = true;
    // A key the holder already knows shows the catalogue as loading at once.
    setLoading(ApiKey::instance()->hasKey());
    ApiKey::instance()->readFresh(this, [this](const QString &key) {
        m_readingKey = false;
        if (key.isEmpty()) {
            setLoading(false);
            setModelError(ModelState::NoKey, noApiKeyText());
            return;
        }
        setLoading(true);
        ModelService::shared().fetchModels(
            key,
            [this](const Result<QList<OpenRouterModel>> &result) {
                if (result.ok()) {
                    setModelError(ModelState::Loaded, QString());
                    applyCatalogue(result.value());
                } else {
                    setModelError(ModelState::Failed, result.error().text());
                }
                setLoading(false);
            },
            this);
    });
}

void BotDetailController::applyCatalogue(const QList<OpenRouterModel> &models)
{
    // A bot whose model the catalogue lacks keeps it (the view says so): the
    // catalogue changes with providers' terms, and the person chose that model.
    m_models = models;
    // By name as a person reads it: "Model 11" before "Model 108".
    // The C locale compares code points and ignores numeric mode.
    const QLocale locale =
        QLocale().language() == QLocale::C ? QLocale(QLocale::English) : QLocale();
    QCollator collator(locale);
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(m_models.begin(), m_models.end(),
                     [&](const OpenRouterModel &a, const OpenRouterModel &b) {
                         return collator.compare(a.name, b.name) < 0;
                     });
    emit availableModelsChanged();
    emit currentModelChanged();
}

void BotDetailController::exportToClipboard()
{
    if (!m_bot)
        return;
    QGuiApplication::clipboard()->setText(prettyBotJson(m_bot->snapshot()), QClipboard::Clipboard);
    setToastMessage(tr("Copied to clipboard"));
    // Every export has its own timer; the first to fire hides the toast.
    QTimer::singleShot(m_toastDuration, Qt::PreciseTimer, this,
                       [this] { setToastMessage(QString()); });
}

void BotDetailController::setLoading(bool loading)
{
    if (loading == m_isLoadingModels)
        return;
    m_isLoadingModels = loading;
    emit isLoadingModelsChanged();
}

void BotDetailController::setModelError(ModelState state, const QString &error)
{
    if (state == m_modelState && error == m_modelError)
        return;
    m_modelState = state;
    m_modelError = error;
    emit modelErrorChanged();
}

void BotDetailController::setToastMessage(const QString &message)
{
    if (message == m_toastMessage)
        return;
    m_toastMessage = message;
    emit toastMessageChanged();
}
