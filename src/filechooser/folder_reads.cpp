#include "filechooser/folder_reads.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>
#endif
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <numeric>
#include <thread>

#include "platform/event_pump.h"

namespace filechooser {

namespace {

// A read that ends within this long is waited for before anything else runs, as a small
// folder always was; a longer one lets the event loop run meanwhile.
constexpr auto kQuietWait = std::chrono::milliseconds(25);
// While the event loop runs, how often the end of the read is looked for.
constexpr int kLookMs = 2;
// A folder whose own file is at most this big (some two thousand entries) is read on the
// spot: in no time, and with nothing else running meanwhile, as it always was.
constexpr off_t kReadOnTheSpotBytes = 64 * 1024;
// Filtering fewer entries than this is not worth a thread.
constexpr int kFilterAside = 4096;
// Memory given back to the system at the end of an action that read at least this much.
constexpr std::size_t kTrimBytes = 1 << 20;

// UTF-16 in code point order: the units of a surrogate pair come after every other unit.
int byCodePoint(QStringView a, QStringView b) {
    const auto n = std::min(a.size(), b.size());
    const auto [pa, pb] = std::mismatch(a.begin(), a.begin() + n, b.begin());
    if (pa == a.begin() + n) return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
    auto rank = [](QChar c) {
        const char16_t u = c.unicode();
        return u >= 0xE000 ? u - 0x800 : (u >= 0xD800 ? u + 0x2000 : u);
    };
    return rank(*pa) < rank(*pb) ? -1 : 1;
}

}  // namespace

// ---- NameList ----

NameList::NameList() : m_data(std::make_shared<const Data>()) {}

int NameList::indexOf(QStringView name, Qt::CaseSensitivity cs) const {
    for (int i = 0; i < size(); ++i)
        if (view(i).compare(name, cs) == 0) return i;
    return -1;
}

QStringList NameList::toStringList() const {
    QStringList out;
    out.reserve(size());
    for (int i = 0; i < size(); ++i) out.append(at(i));
    return out;
}

std::size_t NameList::bytes() const {
    return sizeof(Data) + static_cast<std::size_t>(m_data->text.capacity()) * sizeof(QChar) +
           m_data->starts.capacity() * sizeof(std::uint32_t);
}

void NameList::Builder::reserve(std::size_t names, std::size_t characters) {
    m_starts.reserve(names + 1);
    m_text.reserve(static_cast<qsizetype>(characters));
}

void NameList::Builder::append(QStringView name) {
    m_text.append(name);
    m_starts.push_back(static_cast<std::uint32_t>(m_text.size()));
}

NameList NameList::Builder::finish() {
    auto data = std::make_shared<Data>();
    m_text.squeeze();
    m_starts.shrink_to_fit();
    data->text = std::move(m_text);
    data->starts = std::move(m_starts);
    m_text = QString();
    m_starts = {0};
    return NameList(std::move(data));
}

// ---- reading ----

namespace {

// The entries of a folder but the hidden ones, each name appended to `text` and ended in
// `starts`, with whether it is a folder; false when the folder cannot be listed or `cancelled`
// was set meanwhile.
bool listEntries(const QString& folder, const std::atomic<bool>* cancelled, QString& text,
                 std::vector<std::uint32_t>& starts, std::vector<bool>& folders) {
#ifdef _WIN32
    // Windows' names are UTF-16 already. Hidden and system entries are left out, as Windows' own
    // file lists leave them out, and so are names starting with ".", as on Linux.
    const std::wstring pattern = (QDir::toNativeSeparators(folder) + QStringLiteral("\\*")).toStdWString();
    WIN32_FIND_DATAW entry;
    const HANDLE find = FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &entry, FindExSearchNameMatch, nullptr,
                                         FIND_FIRST_EX_LARGE_FETCH);
    if (find == INVALID_HANDLE_VALUE) return false;
    std::size_t seen = 0;
    do {
        if ((++seen & 1023) == 0 && cancelled != nullptr && cancelled->load(std::memory_order_relaxed)) {
            FindClose(find);
            return false;
        }
        if (entry.cFileName[0] == L'.' || (entry.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
            continue;
        bool isFolder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            // A link counts as what it leads to; one that leads nowhere is a file.
            const std::wstring full = (QDir::toNativeSeparators(folder) + QLatin1Char('\\') +
                                       QString::fromWCharArray(entry.cFileName)).toStdWString();
            const DWORD target = GetFileAttributesW(full.c_str());
            isFolder = target != INVALID_FILE_ATTRIBUTES && (target & FILE_ATTRIBUTE_DIRECTORY) != 0;
        }
        text.append(QString::fromWCharArray(entry.cFileName));
        starts.push_back(static_cast<std::uint32_t>(text.size()));
        folders.push_back(isFolder);
    } while (FindNextFileW(find, &entry));
    FindClose(find);
    return true;
#else
    const QByteArray path = QFile::encodeName(QDir::fromNativeSeparators(folder));
    const int fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    DIR* dir = ::fdopendir(fd);
    if (dir == nullptr) {
        ::close(fd);
        return false;
    }
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    std::size_t seen = 0;
    while (const dirent* entry = ::readdir(dir)) {
        if ((++seen & 1023) == 0 && cancelled != nullptr && cancelled->load(std::memory_order_relaxed)) {
            ::closedir(dir);
            return false;
        }
        const char* name = entry->d_name;
        if (name[0] == '.') continue;  // hidden, and the folder itself and its parent
        bool isFolder = entry->d_type == DT_DIR;
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            // A link counts as what it leads to; one that leads nowhere is a file.
            struct stat st {};
            if (::fstatat(fd, name, &st, 0) == 0) isFolder = S_ISDIR(st.st_mode);
            else if (entry->d_type == DT_UNKNOWN && ::fstatat(fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        }
        const auto length = static_cast<qsizetype>(std::strlen(name));
        const qsizetype at = text.size();
        text.resize(at + length);  // UTF-16 takes at most one unit per byte of UTF-8
        QChar* end = utf8.appendToBuffer(text.data() + at, QByteArrayView(name, length));
        if (utf8.hasError()) {
            utf8.resetState();
            text.truncate(at);
            continue;
        }
        text.truncate(static_cast<qsizetype>(end - text.constData()));
        starts.push_back(static_cast<std::uint32_t>(text.size()));
        folders.push_back(isFolder);
    }
    ::closedir(dir);
    return true;
#endif
}

// Qt 6.5 names the match over a view matchView and deprecates match for it; 6.4 has only match.
bool matchesView(const QRegularExpression& pattern, QStringView name) {
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
    return pattern.matchView(name).hasMatch();
#else
    return pattern.match(name).hasMatch();
#endif
}

}  // namespace

std::optional<FolderSnapshot> readFolder(const QString& folder, const std::atomic<bool>* cancelled) {
    QString text;
    std::vector<std::uint32_t> starts{0};
    std::vector<bool> folders;
    if (!listEntries(folder, cancelled, text, starts, folders)) return std::nullopt;

    const std::size_t count = folders.size();
    auto piece = [&starts](const QString& s, std::uint32_t k) {
        return QStringView(s).mid(starts[k], starts[k + 1] - starts[k]);
    };
    // Simple case folding keeps every character's length, so the folded text has the same offsets.
    const QString folded = text.toCaseFolded();
    const bool aligned = folded.size() == text.size();
    std::vector<std::uint32_t> order(count);
    std::iota(order.begin(), order.end(), 0U);
    std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        int c = aligned ? byCodePoint(piece(folded, a), piece(folded, b))
                        : piece(text, a).compare(piece(text, b), Qt::CaseInsensitive);
        if (c == 0) c = byCodePoint(piece(text, a), piece(text, b));
        return c < 0;
    });

    FolderSnapshot snapshot;
    NameList::Builder names;
    names.reserve(count, static_cast<std::size_t>(text.size()));
    snapshot.isFolder.reserve(count);
    for (const std::uint32_t k : order) {
        names.append(piece(text, k));
        snapshot.isFolder.push_back(folders[k]);
    }
    snapshot.names = names.finish();
    return snapshot;
}

NameList foldersOf(const FolderSnapshot& snapshot) {
    NameList::Builder out;
    for (int i = 0; i < snapshot.names.size(); ++i)
        if (snapshot.isFolder[static_cast<std::size_t>(i)]) out.append(snapshot.names.view(i));
    return out.finish();
}

NameList filesOf(const FolderSnapshot& snapshot, const QStringList& patterns, const std::atomic<bool>* cancelled) {
    std::vector<QRegularExpression> wildcards;
    bool every = patterns.isEmpty();
    for (const QString& p : patterns) {
        if (p == QLatin1String("*")) every = true;
        else wildcards.push_back(QRegularExpression::fromWildcard(p, Qt::CaseInsensitive));
    }
    NameList::Builder out;
    for (int i = 0; i < snapshot.names.size(); ++i) {
        if ((i & 4095) == 4095 && cancelled != nullptr && cancelled->load(std::memory_order_relaxed)) return {};
        if (snapshot.isFolder[static_cast<std::size_t>(i)]) continue;
        const QStringView name = snapshot.names.view(i);
        if (every || std::any_of(wildcards.begin(), wildcards.end(),
                                 [&](const QRegularExpression& w) { return matchesView(w, name); }))
            out.append(name);
    }
    return out.finish();
}

// ---- FolderReads ----

namespace {

template <class T>
struct Job {
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::optional<T> result;
};

}  // namespace

FolderReads& FolderReads::shared() {
    static FolderReads reads;
    return reads;
}

FolderReads::FolderReads() {
    setReader({});
}

void FolderReads::setReader(Reader reader) {
    m_ownReader = !reader;
    m_reader = reader ? std::move(reader)
                      : Reader([](const QString& folder, const std::atomic<bool>& cancelled) {
                            return readFolder(folder, &cancelled);
                        });
}

FolderReads::Entry::Entry(FolderReads& reads)
    : m_reads(reads),
      // Delivered by the event loop while a read waits: the user has moved on.
      m_begins(reads.m_frames.empty() || reads.m_pumping > reads.m_frames.back().pumping) {
    auto& frames = reads.m_frames;
    frames.push_back({reads.m_pumping, m_begins ? ++reads.m_serial : frames.back().serial});
}

FolderReads::Entry::~Entry() {
    m_reads.m_frames.pop_back();
    if (m_reads.m_frames.empty()) m_reads.actionEnded();
}

bool FolderReads::live() const { return m_frames.empty() || m_frames.back().serial == m_serial; }

void FolderReads::actionEnded() {
    m_cached.reset();
    m_cachedFolder.clear();
    // The heap keeps what a big folder's reading freed; the system gets it back.
#ifndef _WIN32
    if (m_readBytes >= kTrimBytes) ::malloc_trim(0);
#endif
    m_readBytes = 0;
}

template <class T>
static std::shared_ptr<T> runAside(std::function<std::optional<T>(const std::atomic<bool>&)> work, bool mayWait,
                                   int& pumping, const std::function<bool()>& live) {
    auto job = std::make_shared<Job<T>>();
    // The worker owns what it needs: a superseded read finishes, or stops, on its own.
    std::thread([job, work = std::move(work)] {
        std::optional<T> result = work(job->cancelled);
        const std::lock_guard lock(job->mutex);
        job->result = std::move(result);
        job->done = true;
        job->finished.notify_all();
    }).detach();

    QCoreApplication* app = QCoreApplication::instance();
    const bool pump = mayWait && app != nullptr && QThread::currentThread() == app->thread();
    std::unique_lock lock(job->mutex);
    if (!pump) {
        job->finished.wait(lock, [&] { return job->done; });
    } else if (!job->finished.wait_for(lock, kQuietWait, [&] { return job->done; })) {
        lock.unlock();
        ++pumping;
        for (;;) {
            platform::pumpEventsFor(kLookMs);
            if (!live()) break;
            const std::lock_guard look(job->mutex);
            if (job->done) break;
        }
        --pumping;
        lock.lock();
        if (!job->done) {
            job->cancelled = true;
            return nullptr;
        }
    }
    if (!live() || !job->result) return nullptr;
    return std::make_shared<T>(std::move(*job->result));
}

std::shared_ptr<const FolderSnapshot> FolderReads::snapshot(const QString& folder, bool mayWait) {
    if (!live()) return nullptr;
    const std::uint64_t serial = m_frames.empty() ? 0 : m_frames.back().serial;
    if (!m_frames.empty() && m_cached && m_cachedSerial == serial && m_cachedFolder == folder) return m_cached;
    std::shared_ptr<const FolderSnapshot> read;
    struct stat st {};
    if (m_ownReader && ::stat(QFile::encodeName(QDir::fromNativeSeparators(folder)).constData(), &st) == 0 &&
        st.st_size <= kReadOnTheSpotBytes) {
        const std::atomic<bool> never{false};
        if (auto spot = m_reader(folder, never)) read = std::make_shared<const FolderSnapshot>(std::move(*spot));
    } else {
        std::function<std::optional<FolderSnapshot>(const std::atomic<bool>&)> work =
            [reader = m_reader, folder](const std::atomic<bool>& cancelled) { return reader(folder, cancelled); };
        read = runAside<FolderSnapshot>(std::move(work), mayWait, m_pumping, [this] { return live(); });
    }
    if (!read || m_frames.empty()) return read;
    m_cached = read;
    m_cachedFolder = folder;
    m_cachedSerial = serial;
    m_readBytes += read->names.bytes();
    return read;
}

std::optional<NameList> FolderReads::files(const std::shared_ptr<const FolderSnapshot>& snapshot,
                                           const QStringList& patterns, bool mayWait) {
    if (!live() || !snapshot) return std::nullopt;
    if (snapshot->names.size() < kFilterAside) return filesOf(*snapshot, patterns);
    std::function<std::optional<NameList>(const std::atomic<bool>&)> work =
        [snapshot, patterns](const std::atomic<bool>& cancelled) -> std::optional<NameList> {
        NameList list = filesOf(*snapshot, patterns, &cancelled);
        if (cancelled) return std::nullopt;
        return list;
    };
    const auto list = runAside<NameList>(std::move(work), mayWait, m_pumping, [this] { return live(); });
    if (!list) return std::nullopt;
    m_readBytes += list->bytes();
    return *list;
}

}  // namespace filechooser
