#pragma once
// The state and behaviour of the dialog's controls, kept apart from the widgets that show them
// so that the dialog's logic runs against a real folder tree without a display. Each model
// raises its notifications at once, inside the call that caused them. An operation that cannot
// read the file system, or whose action the user superseded while the folder was read (see
// FolderReads), returns false and changes nothing.
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "filechooser/folder_reads.h"
#include "filechooser/volumes.h"

namespace filechooser {

// A text box: changed() whenever the text changes, by the user or by the program.
class TextBox : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QString text() const { return m_text; }
    void setText(const QString& text);
signals:
    void changed();

private:
    QString m_text;
};

// A drop-down list without typing: clicked() on every selection of an entry.
class TypeList : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    QStringList items() const { return m_items; }
    int listCount() const { return static_cast<int>(m_items.size()); }
    int listIndex() const { return m_index; }
    QString text() const;
    void addItem(const QString& item);
    void clear();
    void setListIndex(int index);
signals:
    void clicked();
    void updated();

private:
    QStringList m_items;
    int m_index = -1;
};

// The volumes, one of them selected. changed() when the selection moves to another volume.
class DriveList : public QObject {
    Q_OBJECT
public:
    // Starts on the volume of the program's current folder.
    explicit DriveList(const Volumes& volumes, QObject* parent = nullptr);
    QStringList list() const { return m_roots; }
    int listIndex() const { return static_cast<int>(m_roots.indexOf(m_drive)); }
    QString drive() const { return m_drive; }
    // Reads the mounted volumes again; the selected one stays listed.
    void refresh();
    // Selects the volume that holds path; false when no volume holds it.
    bool setDrive(const QString& path);
    // The user's pick.
    void setListIndex(int index);
signals:
    void changed();
    void updated();

private:
    void select(const QString& root);

    const Volumes& m_volumes;
    QStringList m_roots;
    QString m_drive;
};

// An open folder with its ancestors and its subfolders. Indexes: the subfolders are 0 up to
// listCount() - 1; the open folder is -1, its parent -2, and so on up to the file system's root.
class DirList : public QObject {
    Q_OBJECT
public:
    // Opens the program's current folder.
    explicit DirList(const Volumes& volumes, QObject* parent = nullptr);
    QString path() const { return m_path; }
    int listIndex() const { return m_index; }
    int listCount() const { return static_cast<int>(m_children.size()); }
    int ancestorCount() const { return static_cast<int>(m_ancestors.size()); }
    // Full path of an entry; "" outside the list.
    QString list(int index) const;
    // Highlights an entry (the user's click) and raises clicked().
    void setListIndex(int index);
    // Opens (or re-reads) a folder; changed() only if it is another folder than before.
    bool setPath(const QString& path);
    // Opens the folder last open on that volume, or its root.
    bool openDrive(const QString& drive);
    // The user's double-click; failed() if the entry cannot be opened.
    void openEntry(int index);
    // Changes whenever the entries do, not with the highlight.
    std::uint64_t generation() const { return m_generation; }
signals:
    void changed();
    void clicked();
    void updated();
    void failed();

private:
    bool open(const QString& path, bool mayWait);

    const Volumes& m_volumes;
    QString m_path;
    QStringList m_ancestors;  // root first, the open folder last
    NameList m_children;      // names within m_path
    int m_index = -1;
    std::uint64_t m_generation = 0;
    QHash<QString, QString> m_lastFolderOfVolume;
};

// The files of one folder that match a pattern ("*.txt", "*.txt;*.asc"; "*.*" means every file).
class FileList : public QObject {
    Q_OBJECT
public:
    // Lists the program's current folder with the pattern "*.*".
    explicit FileList(QObject* parent = nullptr);
    QString path() const { return m_path; }
    QString pattern() const { return m_pattern; }
    QStringList list() const { return m_files.toStringList(); }
    const NameList& names() const { return m_files; }
    int listCount() const { return m_files.size(); }
    int listIndex() const { return m_index; }
    // Name of the selected file; "" when none is selected.
    QString fileName() const;
    bool setPath(const QString& path);
    bool setPattern(const QString& pattern);
    // A file specification: a folder, a pattern or a name, or a folder followed by a pattern or
    // a name (relative parts count from this list's folder). A folder part moves the list, a
    // pattern part filters it, and a name of a listed file selects it as a click and a
    // double-click would. A folder that cannot be read, or a name that is not listed, changes
    // nothing and gives false.
    bool setFileName(const QString& spec);
    // Selects an entry and raises clicked(); -1 clears the selection without a notification.
    void setListIndex(int index);
    // The user's double-click on an entry.
    void doubleClick(int index);
    // Changes whenever the entries do, not with the selection.
    std::uint64_t generation() const { return m_generation; }
signals:
    void clicked();
    void doubleClicked();
    void updated();

private:
    bool reread(const QString& folder, const QString& pattern, bool mayWait = true);
    void take(const QString& folder, const QString& pattern, NameList files);

    QString m_path;
    QString m_pattern;
    NameList m_files;
    int m_index = -1;
    std::uint64_t m_generation = 0;
};

}  // namespace filechooser
