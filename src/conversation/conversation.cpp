/*
 * Derives what a conversation's view shows, such as whether a turn can be sent and which bot is
 * active, from the document, the bot library, the draft and the API key. Signals from these
 * sources lead to refresh(), which recomputes the derived members and announces the ones that
 * differ. The find functions lend the message model to the finder while the bar is open. The
 * document is held weakly and may be null, so code that uses it checks first.
 */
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
    // Once it has fired, the timer stays quiet until it is started again; 16 ms allows about 60
    // updates a second.
    m_frame.setSingleShot(true);
    m_frame.setInterval(16);
    m_frame.setTimerType(Qt::PreciseTimer);
    connect(&m_frame, &QTimer::timeout, this, &Conversation::showStreamed);
    watchLibrary();
    // Set before the document arrives, so that its replies are laid out once.
    m_messages.setFormatted(preferences->formattedReplies());
    connect(preferences, &Preferences::replyFormattingChanged, this,
            [this] { m_messages.setFormatted(m_preferences->formattedReplies()); });
    connect(&m_messages, &MessageListModel::transcriptChanged, this, &Conversation::refresh);
    connect(ApiKey::instance(), &ApiKey::changed, this, &Conversation::refresh);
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
    // A bot removed from the library changes the count, say from 3 to 2, and then the active bot
    // is checked. The refresh comes after that check, so that it works from the settled choice.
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
    // Asked before the pointer changes, since the answer comes from the current document; the
    // comparison below needs the old one.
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
    // The message list switches before documentChanged goes out, so a receiver that reads both
    // finds them on the same document.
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
    // The member is stored before its signal goes out, so a slot reading the property back gets
    // the new value. An equal value stays silent, which lets refresh() be called freely.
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
    const QString lastRole =
        m_messages.isEmpty() ? QString() : m_messages.message(m_messages.count() - 1).role;
    // A transcript ending in "Error" or "User" can be retried, one ending in "Assistant" cannot.
    // Unlike m_canSend, this also requires a key.
    update(m_canRetry,
           (lastRole == u"Error" || lastRole == u"User") && !isAwaitingReply() && bot.has_value() &&
               ApiKey::instance()->hasKey(),
           &Conversation::canRetryChanged);
}

std::optional<BotSnapshot> Conversation::activeBot() const
{
    if (!m_document)
        return std::nullopt;
    const QUuid id = m_document->activeBotId();
    // The library comes first, so an edited bot takes effect in conversations that already use it;
    // the document's snapshot serves when the library lacks the id.
    if (const std::optional<Bot> bot = m_library->botWithId(id))
        return bot->snapshot();
    for (const BotSnapshot &snapshot : m_document->bots()) {
        if (snapshot.id == id)
            return snapshot;
    }
    return std::nullopt;
}

void Conversation::selectInitialBot()
{
    ApiKey::instance()->reload();
    if (!m_document || m_library->count() == 0)
        return;
    // Opening a conversation never writes it: what is settled here is saved with
    // the person's next change.
    if (m_document->messages().isEmpty()) {
        // An empty conversation takes the default bot even if its document names another one from
        // the library. A default that does not parse, or that the library lacks, falls through to
        // the checks below.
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

// Moves to the library's first bot when the active one is gone. With an empty library the document
// keeps its id, and activeBot() can still find the document's own snapshot.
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

void Conversation::openFindAt(const QString &query, int messageIndex, int occurrence)
{
    closeFind();
    // The range ends where the next message begins: if message 2 starts at row 5 and message 3 at
    // row 8, the finder gets 5 and 8. A negative row for the next message is replaced by the end
    // of the list.
    const int first = std::max(0, m_messages.firstRowOfMessage(messageIndex));
    const int next = m_messages.firstRowOfMessage(messageIndex + 1);
    m_finder.startAt(first, next < 0 ? m_messages.rowCount() : next, occurrence);
    m_finder.setModel(&m_messages);
    m_findOpen = true;
    emit findOpenChanged();
    // The query goes in last, when the finder already has its range and model.
    m_finder.setQuery(query);
}
