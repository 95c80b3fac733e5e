#pragma once

#include <QMetaType>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <string_view>

// One model of the catalogue: the endpoints of one model folded together, with
// its largest context window and its cheapest price in each direction.
struct OpenRouterModel {
    Q_GADGET
    QML_VALUE_TYPE(openRouterModel)
    Q_PROPERTY(QString id MEMBER id)
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(qint64 contextLength MEMBER contextLength)
    Q_PROPERTY(double promptPrice MEMBER promptPrice)
    Q_PROPERTY(double completionPrice MEMBER completionPrice)
    Q_PROPERTY(QString formattedContextLength READ formattedContextLength)
    Q_PROPERTY(QString formattedPromptPrice READ formattedPromptPrice)
    Q_PROPERTY(QString formattedCompletionPrice READ formattedCompletionPrice)

public:
    QString id;               // as sent in chat requests
    QString name;             // for display
    qint64 contextLength = 0; // tokens; 0 when no endpoint states one
    double promptPrice = 0;   // US dollars per input token
    double completionPrice = 0;

    QString formattedContextLength() const; // "131k", "2M"
    QString formattedPromptPrice() const; // per million tokens: "free", "<$0.01", "$0.59", "$15.0"
    QString formattedCompletionPrice() const;

    friend bool operator==(const OpenRouterModel &, const OpenRouterModel &) = default;
};

QString formatContextLength(qint64 tokens);
QString formatPricePerMillion(double pricePerToken);

// A price text of the API read as a number: the whole text in C syntax, whatever
// the user's locale. Empty, malformed, infinite or not-a-number texts give 0.
double parsePrice(std::string_view text);
