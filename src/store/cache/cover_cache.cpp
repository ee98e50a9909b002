#include "store/cache/cover_cache.h"

#include "core/async/off_thread.h"
#include "core/http/http_client_holder.h"
#include "core/log/app_logger.h"
#include "core/settings/settings_json.h"
#include "core/util/own_files.h"
#include "core/util/utils.h"
#include "store/cache/file_walk.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QSaveFile>
#include <QUrl>

#include <algorithm>

namespace {

const QString indexFileName = QStringLiteral("index.json");

QCoro::Task<HttpResponse> fetchThroughSharedClient(QString url, HttpHeaders headers)
{
    const auto client = co_await sharedHttpClient();
    if (!client)
        throw std::runtime_error("the HTTP client is not set up");
    const HttpQuery noQuery;
    co_return co_await client->get(url, noQuery, headers, HttpResponseType::bytes);
}

// An answer that is a picture: its type, when it names one, is an image type, and its bytes
// decode as an image. Anything else (an audio file, an error page) is never stored as a cover.
QString whyNoPicture(const HttpResponse &response)
{
    if (const auto type = response.header("content-type")) {
        const QByteArray name = type->split(';').first().trimmed().toLower();
        if (!name.isEmpty() && !name.startsWith("image/"))
            return QStringLiteral("the answer is no picture but ") + QString::fromLatin1(name);
    }
    if (QImage::fromData(response.body).isNull())
        return QStringLiteral("the answer does not decode as a picture");
    return {};
}

// A name the index may hold: a plain file name in the cache folder, nothing that walks out.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && name != u"." && name != u".." && !name.contains(u'/')
        && !name.contains(u'\\') && !name.contains(QChar(0)) && name != indexFileName;
}

QString cleanSuffix(const QString &suffix)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9]{1,10}$"));
    return allowed.match(suffix).hasMatch() ? suffix.toLower() : QString();
}

} // namespace

CoverCache::CoverCache(Options options)
    : m_options(std::move(options))
{
    if (!m_options.fetcher)
        m_options.fetcher = fetchThroughSharedClient;
    if (!m_options.clock)
        m_options.clock = &Clock::system();
}

// Use times that only hits changed are written once here, not on every hit.
CoverCache::~CoverCache()
{
    if (m_touchesUnsaved)
        save();
}

QString CoverCache::filePathOf(const Entry &entry) const
{
    return QDir(m_options.directory).filePath(entry.fileName);
}

void CoverCache::load()
{
    if (m_loaded)
        return;
    m_loaded = true;
    QFile file(QDir(m_options.directory).filePath(indexFileName));
    if (!file.open(QIODevice::ReadOnly))
        return;
    try {
        const Json json = Json::parse(file.readAll().toStdString());
        for (const Json &item : json.at("entries")) {
            Entry entry;
            entry.key = QString::fromStdString(item.at("key").get<std::string>());
            entry.fileName = QString::fromStdString(item.at("file").get<std::string>());
            entry.size = item.at("size").get<qint64>();
            entry.validUntilMs = item.at("validUntil").get<qint64>();
            entry.touchedMs = item.at("touched").get<qint64>();
            if (isPlainFileName(entry.fileName))
                m_entries.insert(entry.key, entry);
        }
    } catch (const std::exception &error) {
        // A broken index loses the entries, not the app: the files are fetched again.
        logWarning(QStringLiteral("CustomCacheManager"),
            u"封面缓存索引无法读取: "_qs + QString::fromUtf8(error.what()));
        m_entries.clear();
    }
    expire();
}

void CoverCache::save()
{
    m_touchesUnsaved = false;
    makeOwnFolder(m_options.directory);
    QList<Entry> entries = m_entries.values();
    std::sort(entries.begin(), entries.end(),
        [](const Entry &a, const Entry &b) { return a.key < b.key; });
    Json list = Json::array();
    for (const Entry &entry : entries) {
        Json item;
        item["key"] = entry.key.toStdString();
        item["file"] = entry.fileName.toStdString();
        item["size"] = entry.size;
        item["validUntil"] = entry.validUntilMs;
        item["touched"] = entry.touchedMs;
        list.push_back(std::move(item));
    }
    Json json;
    json["entries"] = std::move(list);
    QSaveFile file(QDir(m_options.directory).filePath(indexFileName));
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(ownerOnlyFile)) {
        logWarning(QStringLiteral("CustomCacheManager"),
            u"封面缓存索引无法写入: "_qs + file.errorString());
        return;
    }
    file.write(QByteArray::fromStdString(json.dump()));
    if (!file.commit())
        logWarning(QStringLiteral("CustomCacheManager"),
            u"封面缓存索引无法写入: "_qs + file.errorString());
}

void CoverCache::deleteEntryFile(const Entry &entry)
{
    if (!isPlainFileName(entry.fileName))
        return;
    // QFile::remove on a link removes the link, never its target.
    QFile::remove(filePathOf(entry));
}

void CoverCache::expire()
{
    const qint64 now = m_options.clock->nowMs();
    const qint64 staleBefore = now
        - std::chrono::duration_cast<std::chrono::milliseconds>(m_options.stalePeriod).count();
    QList<Entry> kept;
    for (const Entry &entry : std::as_const(m_entries)) {
        if (entry.touchedMs < staleBefore || !QFileInfo::exists(filePathOf(entry)))
            deleteEntryFile(entry);
        else
            kept.append(entry);
    }
    // Least recently used first out; on equal times the key decides, so the order is stable.
    std::sort(kept.begin(), kept.end(), [](const Entry &a, const Entry &b) {
        return a.touchedMs != b.touchedMs ? a.touchedMs > b.touchedMs : a.key < b.key;
    });
    const int maxObjects = std::max(0, m_options.maxObjects);
    for (int i = maxObjects; i < kept.size(); ++i)
        deleteEntryFile(kept[i]);
    if (kept.size() > maxObjects)
        kept.resize(maxObjects);
    m_entries.clear();
    for (const Entry &entry : kept)
        m_entries.insert(entry.key, entry);
}

std::optional<CoverCache::Entry> CoverCache::entry(const QString &key)
{
    load();
    const auto it = m_entries.constFind(key);
    if (it == m_entries.constEnd())
        return std::nullopt;
    return *it;
}

int CoverCache::count()
{
    load();
    return int(m_entries.size());
}

void CoverCache::remove(const QString &key)
{
    load();
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    deleteEntryFile(*it);
    m_entries.erase(it);
    save();
}

void CoverCache::clear()
{
    load();
    for (const Entry &entry : std::as_const(m_entries))
        deleteEntryFile(entry);
    m_entries.clear();
    QFile::remove(QDir(m_options.directory).filePath(indexFileName));
    // The folder belongs to the cache alone: files that no index names (a crash between the
    // download and the index write) go too. Links are not followed.
    QDirIterator it(m_options.directory,
        QDir::Files | QDir::NoSymLinks | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        QFile::remove(it.next());
}

QCoro::Task<QString> CoverCache::fileFor(QString key, QString url, HttpHeaders headers)
{
    load();
    const qint64 now = m_options.clock->nowMs();
    const auto it = m_entries.find(key);
    if (it != m_entries.end() && it->validUntilMs > now && QFileInfo::exists(filePathOf(*it))) {
        // A hit only moves the entry's use time: the index takes it with its next write (a
        // download, a removal, the end of the cache), not with a write per cover shown.
        it->touchedMs = now;
        m_touchesUnsaved = true;
        co_return filePathOf(*it);
    }
    if (const auto running = m_running.value(key))
        co_return co_await wait(running);

    auto completion = AsyncCompletion<QString>::create();
    m_running.insert(key, completion);
    try {
        const QString path = co_await download(key, url, headers);
        m_running.remove(key);
        completion->complete(path);
        co_return path;
    } catch (...) {
        m_running.remove(key);
        completion->fail(std::current_exception());
        throw;
    }
}

QCoro::Task<void> CoverCache::acquireSlot()
{
    if (m_activeDownloads < std::max(1, m_options.maxDownloads)) {
        ++m_activeDownloads;
        co_return;
    }
    auto turn = AsyncCompletion<bool>::create();
    m_slotWaiters.push_back(turn);
    co_await wait(turn); // the releasing download hands its slot over
}

void CoverCache::releaseSlot()
{
    if (!m_slotWaiters.empty()) {
        const auto next = m_slotWaiters.front();
        m_slotWaiters.pop_front();
        next->complete(true);
        return;
    }
    --m_activeDownloads;
}

QCoro::Task<QString> CoverCache::download(QString key, QString url, HttpHeaders headers)
{
    co_await acquireSlot();
    HttpResponse response;
    try {
        response = co_await m_options.fetcher(url, headers);
    } catch (...) {
        releaseSlot();
        throw;
    }
    releaseSlot();

    makeOwnFolder(m_options.directory);
    Entry entry;
    entry.key = key;
    entry.fileName = fileNameFor(key, url, response);
    entry.size = response.body.size();
    entry.validUntilMs = validityFrom(response);

    // Decoding the picture to check it and writing it out (with its sync to disk) would stall
    // the window for every cover of a scrolled grid: a worker does both.
    const QString path = filePathOf(entry);
    const QByteArray body = response.body;
    std::function<QString()> checkAndWrite = [response, path, body]() -> QString {
        if (QString refused = whyNoPicture(response); !refused.isEmpty())
            return refused;
        QSaveFile file(path);
        if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(ownerOnlyFile)
            || file.write(body) != body.size() || !file.commit())
            return QStringLiteral("cannot write cover file: ") + file.errorString();
        return {};
    };
    const QString failure = co_await offThread<QString>(checkAndWrite);
    if (!failure.isEmpty())
        throw std::runtime_error(failure.toStdString());
    entry.touchedMs = m_options.clock->nowMs();

    const auto old = m_entries.constFind(key);
    if (old != m_entries.constEnd() && old->fileName != entry.fileName)
        deleteEntryFile(*old);

    m_entries.insert(key, entry);
    expire();
    save();
    const auto stored = m_entries.constFind(key);
    if (stored == m_entries.constEnd())
        throw std::runtime_error("cover cache holds no objects");
    co_return filePathOf(*stored);
}

qint64 CoverCache::validityFrom(const HttpResponse &response) const
{
    const qint64 now = m_options.clock->nowMs();
    const QString control
        = QString::fromLatin1(response.header("cache-control").value_or(QByteArray()));
    for (const QString &rawPart : control.split(u',')) {
        const QString part = rawPart.trimmed().toLower();
        if (part == u"no-cache" || part == u"no-store")
            return now;
        if (part.startsWith(u"max-age=")) {
            bool ok = false;
            const qint64 seconds = part.mid(8).toLongLong(&ok);
            // A longer validity than a year is taken as a year: its milliseconds past now
            // would not fit.
            if (ok && seconds >= 0)
                return now + std::min<qint64>(seconds, maxValiditySeconds) * 1000;
        }
    }
    return now
        + std::chrono::duration_cast<std::chrono::milliseconds>(m_options.defaultValidity).count();
}

QString CoverCache::fileNameFor(
    const QString &key, const QString &url, const HttpResponse &response) const
{
    // The picture's type names the extension (cover addresses such as getCoverArt.view say
    // nothing about it); the address is the fallback.
    QString suffix;
    if (const auto type = response.header("content-type")) {
        const QString name = QString::fromLatin1(*type).section(u';', 0, 0).trimmed();
        const QMimeType mime = QMimeDatabase().mimeTypeForName(name);
        if (mime.isValid())
            suffix = cleanSuffix(mime.preferredSuffix());
    }
    if (suffix.isEmpty())
        suffix = cleanSuffix(QFileInfo(QUrl(url).path()).suffix());
    if (suffix.isEmpty())
        suffix = QStringLiteral("bin");
    return md5Hex(key) + u'.' + suffix;
}
