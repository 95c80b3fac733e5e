#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <initializer_list>

// The document layer's one reliance on Qt's insides: strings that share one
// allocation, made through QArrayData with references counted by hand. Parsing a
// 10 MB transcript into its messages took 7-9 ms this way and 9-14 ms with a
// string of its own per message (bench_document BM_ParseMessages/10). Checked on
// Qt 6.4 only; on another Qt each string gets its own allocation.
namespace QtWorkarounds {

constexpr bool sharedStringsChecked =
    QT_VERSION >= QT_VERSION_CHECK(6, 4, 0) && QT_VERSION < QT_VERSION_CHECK(6, 5, 0);

// Copies texts one after another into one buffer that the copies share; the
// buffer is freed with the last of them. Pinned by tst_document's transcript
// parsing tests (texts, edits of one message leave the others alone).
class SharedStringBuffer {
public:
    // Room for texts of `totalUnits` UTF-16 units in all, plus one per text.
    explicit SharedStringBuffer(qsizetype totalUnits);
    ~SharedStringBuffer();
    SharedStringBuffer(const SharedStringBuffer &) = delete;
    SharedStringBuffer &operator=(const SharedStringBuffer &) = delete;

    // The next copy; the texts together must fit the room asked for.
    QString copy(QStringView text);

private:
    QArrayData *m_header = nullptr;
    char16_t *m_next = nullptr;
    char16_t *m_end = nullptr;
};

// A string holding `part`, a stretch of `whole`, in whole's own storage: the
// messages of an open transcript cost no second copy of its text. Such a string
// is read by its size (it ends in no NUL of its own); writing to it copies it.
// Elsewhere than Qt 6.4, a copy.
QString sharedSlice(const QString &whole, QStringView part);

// Appends the parts in the room left after text's end even while other strings
// share its storage, which Qt would copy whole first: a transcript whose messages
// share it grows without a copy. Sharers never read past their own end, and the
// NUL after text's end is claimed atomically, so of two strings that end at the
// same place only one can write there. False, and text unchanged, when there is
// no room or the place is taken: then the caller appends as usual. Both are
// pinned by tst_transcriptparser (shared parsing) and tst_document (appends
// beside shared messages, two documents on one storage).
bool appendInPlace(QString &text, std::initializer_list<QStringView> parts);

} // namespace QtWorkarounds
