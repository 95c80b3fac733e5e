#pragma once

#include <QtGlobal>

#include <sys/mman.h>

// Asks for huge pages under a large buffer about to be filled: touching hundreds of
// megabytes page by page costs a fault per 4 KiB, which dominates reading and
// writing a big conversation (and is dear in a virtual machine). Only advice: where
// the kernel does not follow it, nothing changes.
inline void preferHugePages(void *data, qsizetype bytes)
{
    constexpr quintptr huge = 2 * 1024 * 1024;
    if (bytes < qsizetype(4 * huge))
        return;
    const quintptr begin = (quintptr(data) + huge - 1) & ~(huge - 1);
    const quintptr end = (quintptr(data) + quintptr(bytes)) & ~(huge - 1);
    if (end > begin)
        madvise(reinterpret_cast<void *>(begin), end - begin, MADV_HUGEPAGE);
}
