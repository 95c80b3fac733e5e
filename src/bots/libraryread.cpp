// The library's bots as new documents and the Bots menu read them.
#include "botlibrarymodel.h"
#include "botstore.h"
#include "uuidtext.h"

#include <QCoreApplication>
#include <QThread>
#include <QVariantMap>

namespace {

QList<Bot> libraryBotsSorted()
{
    // On the UI thread the library held in memory is what the person sees: it
    // answers while it holds edits the store has not taken yet, or when the store
    // cannot be read at once (busy, gone), so that a new conversation still gets
    // every bot. Elsewhere, and otherwise, the saved state is read afresh.
    const QCoreApplication *app = QCoreApplication::instance();
    const BotLibraryModel *library = app && QThread::currentThread() == app->thread()
                                         ? BotLibraryModel::existingInstance()
                                         : nullptr;
    QList<Bot> bots;
    if (library && library->hasUnsavedChanges()) {
        bots = library->bots();
    } else {
        BotStore::Read stored = BotStore::shared().read();
        bots = stored.error && library ? library->bots() : std::move(stored.bots);
    }
    sortLocalizedStandard(bots);
    return bots;
}

} // namespace

QVariantList libraryBotMenuItems()
{
    QVariantList items;
    for (const Bot &bot : libraryBotsSorted()) {
        items.append(QVariantMap{{QStringLiteral("botId"), UuidText::toText(bot.id)},
                                 {QStringLiteral("name"), bot.name}});
    }
    return items;
}

BotSnapshots libraryBotSnapshots()
{
    BotSnapshots snapshots;
    const QList<Bot> bots = libraryBotsSorted();
    snapshots.reserve(bots.size());
    for (const Bot &bot : bots)
        snapshots.append(bot.snapshot());
    return snapshots;
}
