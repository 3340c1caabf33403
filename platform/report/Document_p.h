#pragma once

// The page store behind Document: engine-internal, kept out of the public headers.

#include "platform/report/Document.h"

#include <QByteArray>
#include <QHash>
#include <QTemporaryFile>

#include <memory>
#include <utility>
#include <vector>

namespace est03::report {

struct Document::Private
{
    QString documentName;
    std::shared_ptr<PageResources> resources = std::make_shared<PageResources>();
    QHash<qint64, std::uint32_t> imageByCacheKey;
    QHash<QByteArray, std::uint32_t> imageByContent;

    struct Entry
    {
        qint64 fileOffset = -1;   // in the spill file, or -1
        qint32 size = 0;
        QByteArray data;          // when held in memory
    };
    std::vector<Entry> entries;
    std::unique_ptr<QTemporaryFile> spill;
    qint64 memoryBound = 0;
    qint64 memoryBytes = 0;
    int spilled = 0;
    bool complete = false;
    // No more pages will come (the run reached its end, failed or was stopped): the
    // page count that the pages print is known.
    bool ended = false;

    // Pages decoded lately (the viewer asks for the same few pages again and again).
    mutable std::vector<std::pair<int, std::shared_ptr<const Page>>> cache;

    std::uint16_t fontIndex(const FontSpec &font);
    std::uint32_t imageIndex(const QImage &image);
    void addPage(const Page &page);
    void end(bool reachedEnd);
    std::shared_ptr<const Page> load(int index) const;
};

} // namespace est03::report
