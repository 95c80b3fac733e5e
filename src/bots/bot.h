#pragma once

#include "botsnapshot.h"

#include <QString>
#include <QUuid>

// A bot of the library as its store keeps it. `storeId` is the record's identity
// in the store (0 until it is first saved); two bots with the same fields are
// still different records.
struct Bot {
    QUuid id = QUuid::createUuid();
    QString name;
    QString model;
    QString systemPrompt;
    qint64 storeId = 0;

    // What a new bot starts with, the library's first one as well as an added one.
    static constexpr char16_t defaultModel[] = u"meta-llama/llama-3.3-70b-instruct";
    static constexpr char16_t defaultSystemPrompt[] = u"You are a helpful assistant.";

    static Bot make(const QString &name, const QString &model, const QString &systemPrompt)
    {
        return Bot{QUuid::createUuid(), name, model, systemPrompt, 0};
    }

    BotSnapshot snapshot() const { return BotSnapshot{id, name, model, systemPrompt}; }
};

// Plain code-point order of two texts (UTF-16 unit order differs above U+FFFF).
bool codePointLess(const QString &a, const QString &b);

// The order a file browser uses: case-insensitive, locale-aware, numbers by value.
void sortLocalizedStandard(QList<Bot> &bots);
