#include "filechooser/list_models.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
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
// the chooser beeping at a name that is plainly there.
constexpr QDir::Filters kFiles = QDir::Files | QDir::System;

std::optional<QStringList> readEntries(const QString& folder, QDir::Filters kind,
                                       const QStringList& filters = {}) {
    if (!isReadableFolder(folder)) return std::nullopt;
    QDir dir(QDir::fromNativeSeparators(folder));
    // Without QDir::CaseSensitive the patterns match regardless of letter case.
    return dir.entryList(filters, kind | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
}

}  // namespace

// ---- TextBox, TypeList ----

void TextBox::setText(const QString& text) {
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
    const QString root = m_volumes.rootOf(path);
    if (root.isEmpty()) return false;
    if (!m_roots.contains(root)) refresh();
    if (!m_roots.contains(root)) m_roots.append(root);
    select(root);
    return true;
}

void DriveList::setListIndex(int index) {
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
    if (!setPath(QDir::currentPath())) setPath(QDir::rootPath());
}

QString DirList::list(int index) const {
    if (index < 0 && -index <= ancestorCount()) return m_ancestors.at(ancestorCount() + index);
    if (index >= 0 && index < listCount()) return m_children.at(index);
    return {};
}

void DirList::setListIndex(int index) {
    if (index < -ancestorCount() || index >= listCount()) return;
    m_index = index;
    emit updated();
    emit clicked();
}

bool DirList::setPath(const QString& path) {
    const QString folder = nativePath(path, m_path);
    const auto names = readEntries(folder, QDir::Dirs);
    if (!names) return false;

    QStringList ancestors;
    for (QDir dir(QDir::fromNativeSeparators(folder));;) {
        ancestors.prepend(QDir::toNativeSeparators(dir.absolutePath()));
        if (dir.isRoot() || !dir.cdUp()) break;
    }
    QStringList children;
    const QDir dir(QDir::fromNativeSeparators(folder));
    for (const QString& name : *names) children.append(QDir::toNativeSeparators(dir.filePath(name)));

    const bool moved = folder != m_path;
    m_path = folder;
    m_ancestors = ancestors;
    m_children = children;
    if (moved) m_index = -1;
    m_index = std::min(m_index, listCount() - 1);
    const QString root = m_volumes.rootOf(folder);
    if (!root.isEmpty()) m_lastFolderOfVolume.insert(root, folder);
    emit updated();
    if (moved) emit changed();
    return true;
}

bool DirList::openDrive(const QString& drive) {
    const QString last = m_lastFolderOfVolume.value(drive, drive);
    return setPath(last) || (last != drive && setPath(drive));
}

void DirList::openEntry(int index) {
    if (!setPath(list(index))) emit failed();
}

// ---- FileList ----

FileList::FileList(QObject* parent) : QObject(parent) {
    if (!reread(QDir::currentPath(), QString::fromLatin1(kAnyFilePattern))) {
        m_path = nativePath(QDir::currentPath());
        m_pattern = QString::fromLatin1(kAnyFilePattern);
    }
}

QString FileList::fileName() const {
    return m_index >= 0 && m_index < listCount() ? m_files.at(m_index) : QString();
}

bool FileList::reread(const QString& folder, const QString& pattern) {
    const QString target = nativePath(folder, m_path);
    const auto files = readEntries(target, kFiles, nameFilters(pattern));
    if (!files) return false;
    m_path = target;
    m_pattern = pattern;
    m_files = *files;
    m_index = -1;
    emit updated();
    return true;
}

bool FileList::setPath(const QString& path) { return reread(path, m_pattern); }

bool FileList::setPattern(const QString& pattern) { return reread(m_path, pattern); }

bool FileList::setFileName(const QString& spec) {
    if (spec.isEmpty()) return true;
    const QString full = nativePath(spec, m_path);
    if (!hasWildcard(spec) && QFileInfo(QDir::fromNativeSeparators(full)).isDir()) return setPath(full);

    const QFileInfo parts(QDir::fromNativeSeparators(full));
    const QString folder = QDir::toNativeSeparators(parts.path());
    const QString name = parts.fileName();
    if (name.isEmpty()) return false;
    if (hasWildcard(name)) return reread(folder, name);

    const auto files = readEntries(folder, kFiles, nameFilters(m_pattern));
    if (!files) return false;
    qsizetype hit = files->indexOf(name);
    if (hit < 0) hit = files->indexOf(QRegularExpression(
            QRegularExpression::anchoredPattern(QRegularExpression::escape(name)),
            QRegularExpression::CaseInsensitiveOption));
    if (hit < 0) return false;
    if (!reread(folder, m_pattern)) return false;
    hit = m_files.indexOf(files->at(hit));
    if (hit < 0) return false;  // the folder changed between the two readings
    setListIndex(static_cast<int>(hit));
    emit doubleClicked();
    return true;
}

void FileList::setListIndex(int index) {
    if (index < -1 || index >= listCount()) return;
    m_index = index;
    emit updated();
    if (index >= 0) emit clicked();
}

void FileList::doubleClick(int index) {
    if (index < 0 || index >= listCount()) return;
    if (index != m_index) setListIndex(index);
    emit doubleClicked();
}

}  // namespace filechooser
