/*
 * Builds strings that share one allocation by handling Qt's array header and its reference count
 * directly. Copies packed into one buffer, slices of a whole string and appends beside sharers all
 * depend on that layout, so outside the checked Qt versions each string is copied as usual and an
 * append is refused.
 */
#include "documentqtworkarounds.h"
#include "hugepages.h"

#include <atomic>
#include <cstring>

namespace QtWorkarounds {

SharedStringBuffer::SharedStringBuffer(qsizetype totalUnits)
{
    if constexpr (!sharedStringsChecked)
        return;
    // The allocation starts with one reference, the buffer's own, which the destructor drops.
    auto [header, data] = QTypedArrayData<char16_t>::allocate(totalUnits);
    if (!header)
        return;
    m_header = header;
    m_next = data;
    m_end = data + totalUnits;
    // One mapping for a long transcript, not a heap faulted in page by page.
    preferHugePages(data, totalUnits * qsizetype(sizeof(char16_t)));
}

SharedStringBuffer::~SharedStringBuffer()
{
    // Drops the buffer's own reference: the copies hold it now.
    if (m_header && !m_header->deref())
        QTypedArrayData<char16_t>::deallocate(m_header);
}

QString SharedStringBuffer::copy(QStringView text)
{
    const qsizetype length = text.size();
    // The extra unit is the closing NUL. "ab" and "c" take 3 and 2 units, so a total of 5 just
    // fits them; a text that does not fit gets its own allocation.
    if (!m_header || m_end - m_next < length + 1)
        return text.toString();
    std::memcpy(m_next, text.utf16(), size_t(length) * sizeof(char16_t));
    m_next[length] = u'\0';
    // The string built from a raw header takes over a reference without adding one, so it is
    // counted here first.
    m_header->ref();
    QString shared(
        QString::DataPointer(static_cast<QTypedArrayData<char16_t> *>(m_header), m_next, length));
    m_next += length + 1;
    return shared;
}

QString sharedSlice(const QString &whole, QStringView part)
{
    if constexpr (!sharedStringsChecked)
        return part.toString();
    const QString::DataPointer &from = whole.data_ptr();
    QArrayData *header = from.d;
    const char16_t *begin = from.data();
    const char16_t *at = part.utf16();
    if (!header || part.isEmpty() || at < begin || at + part.size() > begin + from.size)
        return part.toString();
    header->ref();
    return QString(QString::DataPointer(static_cast<QTypedArrayData<char16_t> *>(header),
                                        const_cast<char16_t *>(at), part.size()));
}

bool appendInPlace(QString &text, std::initializer_list<QStringView> parts)
{
    if constexpr (!sharedStringsChecked)
        return false;
    QString::DataPointer &d = text.data_ptr();
    qsizetype added = 0;
    for (const QStringView part : parts)
        added += part.size();
    const QStringView *first = nullptr;
    for (const QStringView &part : parts) {
        if (!part.isEmpty()) {
            first = &part;
            break;
        }
    }
    // A leading NUL would leave the claim unmarked for the next sharer.
    if (!d.d || !first || first->front() == u'\0' || d.freeSpaceAtEnd() < added + 1)
        return false;
    // Points at text's NUL. Adding "cd" to "ab" fills units 2 and 3 and puts the new NUL at 4,
    // hence the check for added + 1.
    char16_t *end = d.data() + d.size;
    char16_t expected = u'\0';
    if (!std::atomic_ref<char16_t>(*end).compare_exchange_strong(expected,
                                                                 first->front().unicode()))
        return false;
    char16_t *out = end;
    for (const QStringView part : parts) {
        std::memcpy(out, part.utf16(), size_t(part.size()) * sizeof(char16_t));
        out += part.size();
    }
    *out = u'\0';
    d.size += added;
    return true;
}

} // namespace QtWorkarounds
