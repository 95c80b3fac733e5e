/*
 * Runs one conversation window: it appends the typed text to the document as a turn, asks the chat
 * service and writes the answer back. The derived properties are computed on each read, and one
 * signal, stateChanged, tells views to read them again. send() hands its work to callbacks that
 * hold the document and this object weakly, so either may go before the reply comes. stop() ends
 * that work by deleting the object the callbacks hang on.
 */
#include "conversationcontroller.h"
#include "apikey.h"
#include "botlibrarymodel.h"
#include "chatmessage.h"
#include "preferences.h"
#include "uuidtext.h"

#include <QGuiApplication>
#include <QWindow>

namespace {

ChatService defaultChatService()
{
    return ChatService([] { return Preferences::instance()->openRouterBaseURL(); });
}

} // namespace

ConversationController::ConversationController(QObject *parent)
    : ConversationController(BotLibraryModel::instance(), Preferences::instance(),
                             defaultChatService(), parent)
{
}

ConversationController::ConversationController(BotLibraryModel *library, Preferences *preferences,
                                               ChatService chatService, QObject *parent)
    : QObject(parent), m_library(library), m_preferences(preferences),
      m_chatService(std::move(chatService)), m_libraryCount(library->count())
{
    watchLibrary();
    // Any window of the application becoming active may follow a change of the key.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::focusWindowChanged, this, [](QWindow *window) {
            if (window)
                ApiKey::instance()->reload();
        });
    }
}

void ConversationController::watchLibrary()
{
    // The bot is settled before stateChanged goes out, so views that respond read the replacement.
    connect(m_library, &BotLibraryModel::countChanged, this, [this] {
        if (m_library->count() != m_libraryCount) {
            m_libraryCount = m_library->count();
            reconcileActiveBot();
        }
        emit stateChanged();
    });
    connect(m_library, &QAbstractItemModel::dataChanged, this,
            &ConversationController::stateChanged);
    connect(m_library, &QAbstractItemModel::rowsMoved, this, &ConversationController::stateChanged);
    connect(m_library, &QAbstractItemModel::modelReset, this,
            &ConversationController::stateChanged);
}

void ConversationController::setDocument(DocumentBinding *document)
{
    if (document == m_document)
        return;
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    m_document = document;
    if (m_document) {
        connect(m_document, &DocumentBinding::activeBotIdChanged, this, [this] {
            rememberDefaultBot();
            emit stateChanged();
        });
    }
    emit documentChanged();
    emit stateChanged();
}

void ConversationController::setInputText(const QString &text)
{
    if (text == m_inputText)
        return;
    m_inputText = text;
    emit inputTextChanged();
    emit stateChanged();
}

void ConversationController::setLoading(bool loading)
{
    if (loading == m_isLoading)
        return;
    m_isLoading = loading;
    emit isLoadingChanged();
    emit stateChanged();
}

std::optional<BotSnapshot> ConversationController::activeBot() const
{
    if (!m_document)
        return std::nullopt;
    const QUuid id = m_document->activeBotId();
    if (const std::optional<Bot> bot = m_library->botWithId(id))
        return bot->snapshot();
    for (const BotSnapshot &snapshot : m_document->bots()) {
        if (snapshot.id == id)
            return snapshot;
    }
    return std::nullopt;
}

QString ConversationController::activeBotName() const
{
    const std::optional<BotSnapshot> bot = activeBot();
    return bot ? bot->name : QString();
}

int ConversationController::activeLibraryRow() const
{
    return m_document ? m_library->rowOfId(m_document->activeBotIdText()) : -1;
}

bool ConversationController::canSend() const
{
    return !trimmedWhitespace(m_inputText).isEmpty() && !m_isLoading && activeBot().has_value();
}

void ConversationController::send()
{
    const QString text = trimmedWhitespace(m_inputText).toString();
    if (text.isEmpty() || !m_document)
        return;
    const std::optional<BotSnapshot> bot = activeBot();
    if (!bot)
        return;

    // The last argument tells whether the transcript is still empty, and it is worked out before
    // the append changes the answer.
    m_document->appendMessages(
        transcriptBlock(MessageRole::User, text, m_document->messages().isEmpty()));
    setInputText(QString());
    setLoading(true);

    // Read back after the append, so the list is parsed from a transcript that already holds the
    // new turn.
    const QList<ChatMessage> messages = parseMessages(m_document->messages());

    // The reply lands in the document even when this window has closed meanwhile:
    // the document stays alive while a request is pending.
    QPointer<DocumentBinding> document = m_document;
    QPointer<ConversationController> self = this;
    auto *request = new QObject(document);
    m_request = request;
    document->beginRequest();
    // Uses the captured document, not m_document, so the reply goes to the transcript that asked
    // even if the window has switched to another. Success becomes an assistant turn and failure an
    // error turn.
    const auto finish = [document, self, request](ChatResult<QString> result) {
        // Deferred, because this callback may be running on behalf of the very object it disposes
        // of.
        request->deleteLater();
        if (document) {
            if (result.ok())
                document->appendResponse(MessageRole::Assistant, result.takeValue());
            else
                document->appendResponse(MessageRole::Error, result.failure().text());
            // Ended after the append: until then the pending request keeps the document alive for
            // the write.
            document->endRequest();
        }
        if (self)
            self->setLoading(false);
    };
    // The lambda holds copies of the service, the messages and the bot, so it needs nothing from
    // this window, and a bot edited while the key is being read does not alter this request.
    ApiKey::instance()->readFresh(request, [chat = m_chatService, messages, snapshot = *bot, finish,
                                            request](const QString &key) {
        chat.sendMessage(messages, snapshot.model, key, snapshot.systemPrompt, finish, request);
    });
}

void ConversationController::stop()
{
    // Both checks count: after a reply has been handled, m_request still points to the object
    // until its deferred deletion runs, and by then the loading flag says there is nothing left to
    // stop.
    if (!m_isLoading || !m_request)
        return;
    // Deleting the context aborts the transfer and drops its completion.
    delete m_request.data();
    if (m_document)
        m_document->endRequest();
    // The completion was dropped with the request, so it will not clear the flag.
    setLoading(false);
}

void ConversationController::selectInitialBot()
{
    ApiKey::instance()->reload();
    if (!m_document || m_library->count() == 0)
        return;
    // Opening a conversation never writes it: what is settled here is saved with
    // the person's next change.
    if (m_document->messages().isEmpty()) {
        // Say the library holds A and B and the default is B: an empty conversation gets B even if
        // its document names A, while one with messages keeps A.
        const std::optional<QUuid> preferred = UuidText::parse(m_preferences->defaultBotId());
        if (preferred && m_library->botWithId(*preferred)) {
            m_document->settleActiveBotId(*preferred);
            return;
        }
    }
    if (m_library->botWithId(m_document->activeBotId()))
        return;
    m_document->settleActiveBotId(m_library->bots().first().id);
}

void ConversationController::reconcileActiveBot()
{
    if (!m_document || m_library->count() == 0)
        return;
    if (m_library->botWithId(m_document->activeBotId()))
        return;
    m_document->settleActiveBotId(m_library->bots().first().id);
}

void ConversationController::rememberDefaultBot()
{
    // A bot picked before the first message becomes the default; a change made later leaves the
    // preference alone.
    if (!m_document || !m_document->messages().isEmpty())
        return;
    m_preferences->setDefaultBotId(m_document->activeBotIdText());
}

void ConversationController::chooseLibraryBot(int row)
{
    const QList<Bot> bots = m_library->bots();
    // Rows outside the list are ignored: with 3 bots, -1 and 3 do nothing.
    if (m_document && row >= 0 && row < bots.size())
        m_document->setActiveBotId(bots.at(row).id);
}

void ConversationController::appendLineBreak()
{
    setInputText(m_inputText + QLatin1Char('\n'));
}
