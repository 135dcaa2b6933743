#include "filechooser/list_widgets.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QSignalBlocker>
#include <QStyle>

#include "widgets/accessible_combo.h"

namespace filechooser {

namespace {

// Repopulating a list from the model must not look like the user's pick.
void fill(QComboBox& box, const QStringList& items, int current) {
    const QSignalBlocker block(box);
    if (box.count() != items.size() || [&] {
            for (int i = 0; i < box.count(); ++i)
                if (box.itemText(i) != items.at(i)) return true;
            return false;
        }()) {
        box.clear();
        box.addItems(items);
    }
    box.setCurrentIndex(current);
}

}  // namespace

// ---- DriveListBox ----

DriveListBox::DriveListBox(DriveList& model, QWidget* parent) : QComboBox(parent), m_model(model) {
    connect(&m_model, &DriveList::updated, this, &DriveListBox::sync);
    connect(this, &QComboBox::activated, &m_model, &DriveList::setListIndex);
    widgets::readValueAsText(this);
    sync();
}

void DriveListBox::showPopup() {
    // Volumes come and go while the program runs.
    m_model.refresh();
    QComboBox::showPopup();
}

void DriveListBox::sync() { fill(*this, m_model.list(), m_model.listIndex()); }

// ---- DirListBox ----

DirListBox::DirListBox(DirList& model, QWidget* parent) : QListWidget(parent), m_model(model) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(&m_model, &DirList::updated, this, &DirListBox::sync);
    // Keyboard moves and clicks both highlight; a click on the highlighted row counts too.
    connect(this, &QListWidget::currentRowChanged, this, &DirListBox::pick);
    connect(this, &QListWidget::clicked, this, [this](const QModelIndex& index) { pick(index.row()); });
    // Enter is left to the dialog's default button, so only a double-click opens an entry.
    connect(this, &QListWidget::doubleClicked, this, [this](const QModelIndex& index) {
        m_model.openEntry(index.row() - m_model.ancestorCount());
    });
    sync();
}

void DirListBox::pick(int row) {
    if (row >= 0) m_model.setListIndex(row - m_model.ancestorCount());
}

void DirListBox::sync() {
    const QSignalBlocker block(this);
    const int ancestors = m_model.ancestorCount();
    QStringList entries;
    for (int i = -ancestors; i < m_model.listCount(); ++i) entries.append(m_model.list(i));
    // A new highlight alone must not rebuild the rows under the user's click.
    if (entries != m_shown) {
        m_shown = entries;
        clear();
        const QIcon closed = style()->standardIcon(QStyle::SP_DirClosedIcon);
        const QIcon open = style()->standardIcon(QStyle::SP_DirOpenIcon);
        for (int i = -ancestors; i < m_model.listCount(); ++i) {
            const QString path = m_model.list(i);
            const QString name = QFileInfo(QDir::fromNativeSeparators(path)).fileName();
            const int depth = i < 0 ? ancestors + i : ancestors;
            auto* item = new QListWidgetItem(
                i < 0 ? open : closed, QString(depth * 2, u' ') + (name.isEmpty() ? path : name));
            item->setToolTip(path);
            // Heard without the blanks that draw the depth: the name, then its level in the tree.
            item->setData(Qt::AccessibleTextRole, name.isEmpty() ? path : name);
            item->setData(Qt::AccessibleDescriptionRole, QStringLiteral("level %1").arg(depth + 1));
            addItem(item);
        }
    }
    setCurrentRow(rowOf(m_model.listIndex()));
    scrollToItem(currentItem());
}

// ---- FileListBox ----

FileListBox::FileListBox(FileList& model, QWidget* parent) : QListWidget(parent), m_model(model) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    connect(&m_model, &FileList::updated, this, &FileListBox::sync);
    connect(this, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0) m_model.setListIndex(row);
    });
    connect(this, &QListWidget::clicked, this,
            [this](const QModelIndex& index) { m_model.setListIndex(index.row()); });
    connect(this, &QListWidget::doubleClicked, this,
            [this](const QModelIndex& index) { m_model.doubleClick(index.row()); });
    sync();
}

void FileListBox::sync() {
    const QSignalBlocker block(this);
    const QStringList files = m_model.list();
    bool same = count() == files.size();
    for (int i = 0; same && i < count(); ++i) same = item(i)->text() == files.at(i);
    if (!same) {
        clear();
        addItems(files);
    }
    setCurrentRow(m_model.listIndex());
    if (m_model.listIndex() < 0) clearSelection();
}

// ---- TypeListBox ----

TypeListBox::TypeListBox(TypeList& model, QWidget* parent) : QComboBox(parent), m_model(model) {
    connect(&m_model, &TypeList::updated, this, &TypeListBox::sync);
    connect(this, &QComboBox::activated, &m_model, &TypeList::setListIndex);
    widgets::readValueAsText(this);
    sync();
}

void TypeListBox::sync() { fill(*this, m_model.items(), m_model.listIndex()); }

}  // namespace filechooser
