#pragma once
// Reading folders for the lists. A folder of a hundred thousand files is read, sorted and
// filtered on a worker thread while the event loop runs on, so the dialog answers a click at
// once; the caller still gets the listing back before its call returns, as the lists promise.
// The names are kept in one block of text with their offsets: some 30 bytes a file name,
// where a string object and a list item per name cost over a kilobyte.
#include <QString>
#include <QStringList>
#include <QStringView>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace filechooser {

// Names in the order they were added, in one block of text. Copies share the block.
class NameList {
public:
    NameList();
    int size() const { return static_cast<int>(m_data->starts.size()) - 1; }
    bool isEmpty() const { return size() == 0; }
    QStringView view(int index) const {
        const auto begin = m_data->starts[static_cast<std::size_t>(index)];
        return QStringView(m_data->text).mid(begin, m_data->starts[static_cast<std::size_t>(index) + 1] - begin);
    }
    QString at(int index) const { return view(index).toString(); }
    // First entry equal to name; -1 when there is none.
    int indexOf(QStringView name, Qt::CaseSensitivity cs = Qt::CaseSensitive) const;
    QStringList toStringList() const;
    // What the names take in memory, in bytes.
    std::size_t bytes() const;

    class Builder {
    public:
        void reserve(std::size_t names, std::size_t characters);
        void append(QStringView name);
        NameList finish();

    private:
        QString m_text;
        std::vector<std::uint32_t> m_starts{0};
    };

private:
    struct Data {
        QString text;
        std::vector<std::uint32_t> starts{0};  // one more than there are names
    };
    explicit NameList(std::shared_ptr<const Data> data) : m_data(std::move(data)) {}
    std::shared_ptr<const Data> m_data;
};

// What a reading of a folder found: every entry but the hidden ones (names starting with "."),
// sorted as the lists show them: regardless of letter case, names that differ only in case by
// their code points. A folder, or a link to one, is a folder; everything else is a file:
// FIFOs, devices, sockets and links that lead nowhere too. Names that are not UTF-8 are left
// out: they could not be handed on as a path.
struct FolderSnapshot {
    NameList names;
    std::vector<bool> isFolder;
};

// Reads a folder on the calling thread; nothing when it cannot be listed or `cancelled` was set.
std::optional<FolderSnapshot> readFolder(const QString& folder, const std::atomic<bool>* cancelled = nullptr);
NameList foldersOf(const FolderSnapshot& snapshot);
// The files that match any of the wildcard patterns ("*.txt", "a?[xy]*"), regardless of case.
NameList filesOf(const FolderSnapshot& snapshot, const QStringList& patterns,
                 const std::atomic<bool>* cancelled = nullptr);

// The reads of the chooser's lists and the calls that lead to them. Every call into the lists
// and the dialog's logic is an Entry. One that the event loop delivers while a read waits (the
// user's next click) is a new action: it supersedes the read and the action that waits for it,
// which then changes nothing more and says nothing. Within one action a folder is read once,
// however many of its steps list it.
class FolderReads {
public:
    static FolderReads& shared();

    class Entry {
    public:
        explicit Entry(FolderReads& reads = shared());
        ~Entry();
        Entry(const Entry&) = delete;
        Entry& operator=(const Entry&) = delete;
        // This entry begins an action of its own rather than joining the one that called it.
        bool beginsAction() const { return m_begins; }

    private:
        FolderReads& m_reads;
        bool m_begins;
    };

    // False once a later action has superseded the one running now.
    bool live() const;
    // Supersedes whatever waits for a read: the dialog is going away.
    void interrupt() { ++m_serial; }

    // The folder as this action sees it: read now, or as this action already read it. Nothing
    // when it cannot be listed or the action was superseded (see live()). With `mayWait` false
    // the read blocks instead, for callers that must not see events meanwhile.
    std::shared_ptr<const FolderSnapshot> snapshot(const QString& folder, bool mayWait = true);
    // The files of a snapshot that match the patterns (see filesOf), filtered aside when there
    // are many; nothing when the action was superseded meanwhile.
    std::optional<NameList> files(const std::shared_ptr<const FolderSnapshot>& snapshot, const QStringList& patterns,
                                  bool mayWait = true);

    // How a folder is read, replaceable so that tests can make a read take its time.
    using Reader = std::function<std::optional<FolderSnapshot>(const QString&, const std::atomic<bool>&)>;
    void setReader(Reader reader);

private:
    FolderReads();
    void actionEnded();

    struct Frame {
        int pumping;
        std::uint64_t serial;
    };
    std::vector<Frame> m_frames;
    int m_pumping = 0;  // reads now waiting in the event loop
    std::uint64_t m_serial = 0;
    Reader m_reader;
    bool m_ownReader = true;
    QString m_cachedFolder;
    std::shared_ptr<const FolderSnapshot> m_cached;
    std::uint64_t m_cachedSerial = 0;
    std::size_t m_readBytes = 0;  // read in this action, freed at its end
};

}  // namespace filechooser
