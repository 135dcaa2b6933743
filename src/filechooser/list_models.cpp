#include "filechooser/list_models.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>
#include <optional>

#include "filechooser/path_rules.h"

namespace filechooser {

namespace {

bool isReadableFolder(const QString& path) {
    const QFileInfo info(QDir::fromNativeSeparators(path));
    // Listing a folder needs read permission, entering it execute permission.
    return !path.isEmpty() && info.isDir() && info.isReadable() && info.isExecutable();
}

bool hasWildcard(const QString& text) {
    return text.contains(u'*') || text.contains(u'?');
}

QStringList nameFilters(const QString& pattern) {
    QStringList filters;
    for (const QString& part : pattern.split(u';', Qt::SkipEmptyParts)) {
        const QString p = part.trimmed();
        // "*.*" has always meant every file, with or without an extension.
        filters.append(p == QLatin1String(kAnyFilePattern) ? QStringLiteral("*") : p);
    }
    return filters;
}

// Files are listed as a shell lists them, FIFOs, devices and sockets included: the name a user
// types or picks is then handed on, and reading it is refused with the reason why, rather than
// the chooser beeping at a name that is plainly there. The patterns match regardless of case.
std::optional<NameList> listFiles(const QString& folder, const QString& pattern, bool mayWait) {
    if (!isReadableFolder(folder)) return std::nullopt;
    FolderReads& reads = FolderReads::shared();
    return reads.files(reads.snapshot(folder, mayWait), nameFilters(pattern), mayWait);
}

}  // namespace

// ---- TextBox, TypeList ----

void TextBox::setText(const QString& text) {
    const FolderReads::Entry entry;
    if (text == m_text) return;
    m_text = text;
    emit changed();
}

QString TypeList::text() const {
    return m_index >= 0 && m_index < listCount() ? m_items.at(m_index) : QString();
}

void TypeList::addItem(const QString& item) {
    m_items.append(item);
    emit updated();
}

void TypeList::clear() {
    m_items.clear();
    m_index = -1;
    emit updated();
}

void TypeList::setListIndex(int index) {
    const FolderReads::Entry entry;
    if (index < -1 || index >= listCount()) return;
    m_index = index;
    emit updated();
    if (index >= 0) emit clicked();
}

// ---- DriveList ----

DriveList::DriveList(const Volumes& volumes, QObject* parent) : QObject(parent), m_volumes(volumes) {
    m_drive = m_volumes.rootOf(QDir::toNativeSeparators(QDir::currentPath()));  // the chooser works in native paths
    refresh();
}

void DriveList::refresh() {
    m_roots = m_volumes.roots();
    if (!m_drive.isEmpty() && !m_roots.contains(m_drive)) m_roots.append(m_drive);
    emit updated();
}

bool DriveList::setDrive(const QString& path) {
    const FolderReads::Entry entry;
    const QString root = m_volumes.rootOf(path);
    if (root.isEmpty()) return false;
    if (!m_roots.contains(root)) refresh();
    if (!m_roots.contains(root)) m_roots.append(root);
    select(root);
    return true;
}

void DriveList::setListIndex(int index) {
    const FolderReads::Entry entry;
    if (index >= 0 && index < m_roots.size()) select(m_roots.at(index));
}

void DriveList::select(const QString& root) {
    const bool moved = root != m_drive;
    m_drive = root;
    emit updated();
    if (moved) emit changed();
}

// ---- DirList ----

DirList::DirList(const Volumes& volumes, QObject* parent) : QObject(parent), m_volumes(volumes) {
    // Nothing else may run while the dialog is being made.
    if (!open(QDir::currentPath(), false)) open(QDir::rootPath(), false);
}

QString DirList::list(int index) const {
    if (index < 0 && -index <= ancestorCount()) return m_ancestors.at(ancestorCount() + index);
    if (index >= 0 && index < listCount()) return resultPath(m_path, m_children.at(index));
    return {};
}

void DirList::setListIndex(int index) {
    const FolderReads::Entry entry;
    if (index < -ancestorCount() || index >= listCount()) return;
    m_index = index;
    emit updated();
    emit clicked();
}

bool DirList::setPath(const QString& path) {
    const FolderReads::Entry entry;
    return open(path, true);
}

bool DirList::open(const QString& path, bool mayWait) {
    const QString folder = nativePath(path, m_path);
    if (!isReadableFolder(folder)) return false;
    const auto snapshot = FolderReads::shared().snapshot(folder, mayWait);
    if (!snapshot) return false;

    QStringList ancestors;
    for (QDir dir(QDir::fromNativeSeparators(folder));;) {
        ancestors.prepend(QDir::toNativeSeparators(dir.absolutePath()));
        if (dir.isRoot() || !dir.cdUp()) break;
    }
    const bool moved = folder != m_path;
    m_path = folder;
    m_ancestors = ancestors;
    m_children = foldersOf(*snapshot);
    ++m_generation;
    if (moved) m_index = -1;
    m_index = std::min(m_index, listCount() - 1);
    const QString root = m_volumes.rootOf(folder);
    if (!root.isEmpty()) m_lastFolderOfVolume.insert(root, folder);
    emit updated();
    if (moved) emit changed();
    return true;
}

bool DirList::openDrive(const QString& drive) {
    const FolderReads::Entry entry;
    const QString last = m_lastFolderOfVolume.value(drive, drive);
    if (setPath(last)) return true;
    return FolderReads::shared().live() && last != drive && setPath(drive);
}

void DirList::openEntry(int index) {
    const FolderReads::Entry entry;
    if (!setPath(list(index)) && FolderReads::shared().live()) emit failed();
}

// ---- FileList ----

FileList::FileList(QObject* parent) : QObject(parent) {
    // Nothing else may run while the dialog is being made.
    if (!reread(QDir::currentPath(), QString::fromLatin1(kAnyFilePattern), false)) {
        m_path = nativePath(QDir::currentPath());
        m_pattern = QString::fromLatin1(kAnyFilePattern);
    }
}

QString FileList::fileName() const {
    return m_index >= 0 && m_index < listCount() ? m_files.at(m_index) : QString();
}

bool FileList::reread(const QString& folder, const QString& pattern, bool mayWait) {
    const QString target = nativePath(folder, m_path);
    auto files = listFiles(target, pattern, mayWait);
    if (!files) return false;
    take(target, pattern, std::move(*files));
    return true;
}

void FileList::take(const QString& folder, const QString& pattern, NameList files) {
    m_path = folder;
    m_pattern = pattern;
    m_files = std::move(files);
    ++m_generation;
    m_index = -1;
    emit updated();
}

bool FileList::setPath(const QString& path) {
    const FolderReads::Entry entry;
    return reread(path, m_pattern);
}

bool FileList::setPattern(const QString& pattern) {
    const FolderReads::Entry entry;
    return reread(m_path, pattern);
}

bool FileList::setFileName(const QString& spec) {
    const FolderReads::Entry entry;
    if (spec.isEmpty()) return true;
    const QString full = nativePath(spec, m_path);
    if (!hasWildcard(spec) && QFileInfo(QDir::fromNativeSeparators(full)).isDir()) return setPath(full);

    const QFileInfo parts(QDir::fromNativeSeparators(full));
    const QString folder = nativePath(QDir::toNativeSeparators(parts.path()), m_path);
    const QString name = parts.fileName();
    if (name.isEmpty()) return false;
    if (hasWildcard(name)) return reread(folder, name);

    auto files = listFiles(folder, m_pattern, true);
    if (!files) return false;
    int hit = files->indexOf(name);
    if (hit < 0) hit = files->indexOf(name, Qt::CaseInsensitive);
    if (hit < 0) return false;
    take(folder, m_pattern, std::move(*files));
    setListIndex(hit);
    emit doubleClicked();
    return true;
}

void FileList::setListIndex(int index) {
    const FolderReads::Entry entry;
    if (index < -1 || index >= listCount()) return;
    m_index = index;
    emit updated();
    if (index >= 0) emit clicked();
}

void FileList::doubleClick(int index) {
    const FolderReads::Entry entry;
    if (index < 0 || index >= listCount()) return;
    if (index != m_index) setListIndex(index);
    emit doubleClicked();
}

}  // namespace filechooser
