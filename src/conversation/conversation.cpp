#include "conversation.h"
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

Conversation::Conversation(QObject *parent)
    : Conversation(BotLibraryModel::instance(), Preferences::instance(), defaultChatService(),
                   parent)
{
}

Conversation::Conversation(BotLibraryModel *library, Preferences *preferences,
                           ChatService chatService, QObject *parent)
    : QObject(parent), m_library(library), m_preferences(preferences),
      m_chatService(std::move(chatService)), m_messages(this), m_finder(this),
      m_libraryCount(library->count())
{
    watchLibrary();
    // Any window of the application becoming active may follow a change of the key.
    if (auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::focusWindowChanged, this, [](QWindow *window) {
            if (window)
                ApiKey::instance()->reload();
        });
    }
    refresh();
}

void Conversation::watchLibrary()
{
    connect(m_library, &BotLibraryModel::countChanged, this, [this] {
        if (m_library->count() != m_libraryCount) {
            m_libraryCount = m_library->count();
            reconcileActiveBot();
        }
        refresh();
    });
    connect(m_library, &QAbstractItemModel::dataChanged, this, &Conversation::refresh);
    connect(m_library, &QAbstractItemModel::rowsMoved, this, &Conversation::refresh);
    connect(m_library, &QAbstractItemModel::modelReset, this, &Conversation::refresh);
}

void Conversation::setDocument(LiveDocument *document)
{
    if (document == m_document)
        return;
    if (m_document)
        disconnect(m_document, nullptr, this, nullptr);
    const bool wasAwaiting = isAwaitingReply();
    m_document = document;
    if (m_document) {
        connect(m_document, &LiveDocument::activeBotIdChanged, this, [this] {
            rememberDefaultBot();
            refresh();
        });
        connect(m_document, &LiveDocument::pendingRequestsChanged, this, [this] {
            emit awaitingReplyChanged();
            refresh();
        });
    }
    m_messages.setDocument(m_document);
    emit documentChanged();
    if (wasAwaiting != isAwaitingReply())
        emit awaitingReplyChanged();
    refresh();
}

void Conversation::setDraft(const QString &text)
{
    if (text == m_draft)
        return;
    m_draft = text;
    emit draftChanged();
    refresh();
}

bool Conversation::isAwaitingReply() const
{
    return m_document && m_document->hasPendingRequests();
}

void Conversation::refresh()
{
    const std::optional<BotSnapshot> bot = activeBot();
    const auto update = [this](auto &member, auto value, void (Conversation::*changed)()) {
        if (member == value)
            return;
        member = std::move(value);
        emit(this->*changed)();
    };
    update(m_hasActiveBot, bot.has_value(), &Conversation::hasActiveBotChanged);
    update(m_activeBotName, bot ? bot->name : QString(), &Conversation::activeBotNameChanged);
    update(m_activeLibraryRow, m_document ? m_library->rowOfId(m_document->activeBotIdText()) : -1,
           &Conversation::activeLibraryRowChanged);
    update(m_canSend,
           !trimmedWhitespace(m_draft).isEmpty() && !isAwaitingReply() && bot.has_value(),
           &Conversation::canSendChanged);
}

std::optional<BotSnapshot> Conversation::activeBot() const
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

void Conversation::send()
{
    const QString text = trimmedWhitespace(m_draft).toString();
    if (text.isEmpty() || !m_document)
        return;
    const std::optional<BotSnapshot> bot = activeBot();
    if (!bot)
        return;

    m_document->appendMessages(
        transcriptBlock(MessageRole::User, text, m_document->messages().isEmpty()));
    setDraft(QString());

    const QList<ChatMessage> messages = parseMessages(m_document->messages());

    // The reply lands in the document even when this window has closed meanwhile:
    // the document stays alive while a request is pending.
    QPointer<LiveDocument> document = m_document;
    QPointer<Conversation> self = this;
    auto *request = new QObject(document);
    m_request = request;
    document->beginRequest();
    const auto finish = [document, self, request](Result<QString> result) {
        request->deleteLater();
        if (self && self->m_request == request)
            self->m_request = nullptr;
        if (document) {
            if (result.ok())
                document->appendResponse(MessageRole::Assistant, result.takeValue());
            else
                document->appendResponse(MessageRole::Error, result.error().text());
            document->endRequest();
        }
    };
    ApiKey::instance()->readFresh(request, [chat = m_chatService, messages, snapshot = *bot, finish,
                                            request](const QString &key) {
        chat.sendMessage(messages, snapshot.model, key, snapshot.systemPrompt, finish, request);
    });
}

void Conversation::stop()
{
    if (!m_request)
        return;
    // Deleting the context aborts the transfer and drops its completion.
    delete m_request.data();
    if (m_document)
        m_document->endRequest();
}

void Conversation::selectInitialBot()
{
    ApiKey::instance()->reload();
    if (!m_document || m_library->count() == 0)
        return;
    // Opening a conversation never writes it: what is settled here is saved with
    // the person's next change.
    if (m_document->messages().isEmpty()) {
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

void Conversation::reconcileActiveBot()
{
    if (!m_document || m_library->count() == 0)
        return;
    if (m_library->botWithId(m_document->activeBotId()))
        return;
    m_document->settleActiveBotId(m_library->bots().first().id);
}

void Conversation::rememberDefaultBot()
{
    if (!m_document || !m_document->messages().isEmpty())
        return;
    m_preferences->setDefaultBotId(m_document->activeBotIdText());
}

void Conversation::chooseLibraryBot(int row)
{
    const QList<Bot> bots = m_library->bots();
    if (m_document && row >= 0 && row < bots.size())
        m_document->setActiveBotId(bots.at(row).id);
}

void Conversation::appendLineBreak()
{
    setDraft(m_draft + QLatin1Char('\n'));
}

void Conversation::openFind(int origin)
{
    if (m_findOpen)
        return;
    m_finder.setOrigin(origin);
    m_finder.setModel(&m_messages);
    m_findOpen = true;
    emit findOpenChanged();
}

void Conversation::closeFind()
{
    if (!m_findOpen)
        return;
    m_findOpen = false;
    m_finder.setQuery(QString());
    m_finder.setModel(nullptr);
    emit findOpenChanged();
}
