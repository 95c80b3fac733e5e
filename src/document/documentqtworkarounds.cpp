#include "documentqtworkarounds.h"
#include "hugepages.h"

#include <cstring>

namespace QtWorkarounds {

SharedStringBuffer::SharedStringBuffer(qsizetype totalUnits)
{
    if constexpr (!sharedStringsChecked)
        return;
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
    if (!m_header || m_end - m_next < length + 1)
        return text.toString();
    std::memcpy(m_next, text.utf16(), size_t(length) * sizeof(char16_t));
    m_next[length] = u'\0';
    m_header->ref();
    QString shared(
        QString::DataPointer(static_cast<QTypedArrayData<char16_t> *>(m_header), m_next, length));
    m_next += length + 1;
    return shared;
}

bool appendPastSharedEnd(QString &text, std::initializer_list<QStringView> parts)
{
    if constexpr (!sharedStringsChecked)
        return false;
    QString::DataPointer &d = text.data_ptr();
    qsizetype length = 0;
    for (const QStringView part : parts)
        length += part.size();
    if (!d.d_ptr() || d.freeSpaceAtEnd() < length + 1)
        return false;
    for (const QStringView part : parts) {
        std::memcpy(d.data() + d.size, part.utf16(), size_t(part.size()) * sizeof(char16_t));
        d.size += part.size();
    }
    d.data()[d.size] = u'\0';
    return true;
}

} // namespace QtWorkarounds
