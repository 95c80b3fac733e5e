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

// Appends parts to text in the room past its end when its buffer is shared with
// strings that only read their own, shorter or equal, length (a transcript being
// saved on a worker): they see their text unchanged, though no longer followed by
// a terminating zero. Only the one string that wrote a buffer's end may do this.
// False, and nothing changes, when there is not room enough or on another Qt.
bool appendPastSharedEnd(QString &text, std::initializer_list<QStringView> parts);

} // namespace QtWorkarounds
