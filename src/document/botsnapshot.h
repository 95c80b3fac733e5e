#pragma once

#include <QList>
#include <QString>
#include <QUuid>

// A bot as a conversation document carries it: a value copy of a library bot.
struct BotSnapshot {
    QUuid id = QUuid::createUuid();
    QString name;
    QString model;
    QString systemPrompt;

    friend bool operator==(const BotSnapshot &, const BotSnapshot &) = default;
};

using BotSnapshots = QList<BotSnapshot>;
