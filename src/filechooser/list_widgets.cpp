#include "filechooser/list_widgets.h"

#include <QAbstractListModel>
#include <QAccessible>
#include <QAccessibleEditableTextInterface>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFocusEvent>
#include <QFontMetrics>
#include <QPointer>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>

#include "widgets/accessible_combo.h"
#include "widgets/accessible_factory.h"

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

// The toolkit says a list that takes the focus after the item that became current in it, so a
// screen reader hears only the list and its size; the current item is said again after it.
void sayCurrentItemAfterTheList(QAbstractItemView* view) {
    if (!QAccessible::isActive()) return;
    QTimer::singleShot(0, view, [view = QPointer<QAbstractItemView>(view)] {
        if (!view || !view->hasFocus() || !view->currentIndex().isValid()) return;
        QAccessibleEvent focus(view.data(), QAccessible::Focus);
        focus.setChild(view->currentIndex().row());
        QAccessible::updateAccessibility(&focus);
    });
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

void DirListBox::focusInEvent(QFocusEvent* event) {
    QListWidget::focusInEvent(event);
    sayCurrentItemAfterTheList(this);
}

void DirListBox::sync() {
    const QSignalBlocker block(this);
    const int ancestors = m_model.ancestorCount();
    QStringList entries;
    if (m_model.generation() != m_generation) {
        m_generation = m_model.generation();
        for (int i = -ancestors; i < m_model.listCount(); ++i) entries.append(m_model.list(i));
    }
    // A new highlight alone, or the same folder read again, must not rebuild the rows under the
    // user's click.
    if (!entries.isEmpty() && entries != m_shown) {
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

class FileListBox::Rows final : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    void show(const NameList& names) {
        beginResetModel();
        m_names = names;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : m_names.size(); }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || index.row() < 0 || index.row() >= m_names.size()) return {};
        return m_names.at(index.row());
    }

private:
    NameList m_names;  // shares the model's names
};

FileListBox::FileListBox(FileList& model, QWidget* parent)
    : QListView(parent), m_model(model), m_rows(new Rows(this)) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Every row is one line of the same height: the view lays out a hundred thousand at once.
    setUniformItemSizes(true);
    setModel(m_rows);
    connect(&m_model, &FileList::updated, this, &FileListBox::sync);
    // Keyboard moves and clicks both select; a click on the selected row counts too.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (!m_syncing && current.isValid()) m_model.setListIndex(current.row());
    });
    connect(this, &QListView::clicked, this, [this](const QModelIndex& index) { m_model.setListIndex(index.row()); });
    connect(this, &QListView::doubleClicked, this, [this](const QModelIndex& index) { m_model.doubleClick(index.row()); });
    sync();
}

int FileListBox::count() const { return m_rows->rowCount({}); }

int FileListBox::currentRow() const { return currentIndex().isValid() ? currentIndex().row() : -1; }

void FileListBox::focusInEvent(QFocusEvent* event) {
    // Entered from the keyboard without a selection, the list picks its first file.
    if (!currentIndex().isValid() && count() > 0 && event->reason() != Qt::MouseFocusReason) m_model.setListIndex(0);
    QListView::focusInEvent(event);
    sayCurrentItemAfterTheList(this);
}

void FileListBox::sync() {
    m_syncing = true;
    if (m_model.generation() != m_generation) {
        m_generation = m_model.generation();
        m_rows->show(m_model.names());
    }
    if (m_model.listIndex() >= 0) {
        setCurrentIndex(m_rows->index(m_model.listIndex()));
    } else {
        setCurrentIndex({});
        clearSelection();
    }
    m_syncing = false;
}

// ---- TypeListBox ----

TypeListBox::TypeListBox(TypeList& model, QWidget* parent) : QComboBox(parent), m_model(model) {
    connect(&m_model, &TypeList::updated, this, &TypeListBox::sync);
    connect(this, &QComboBox::activated, &m_model, &TypeList::setListIndex);
    widgets::readValueAsText(this);
    sync();
}

void TypeListBox::sync() { fill(*this, m_model.items(), m_model.listIndex()); }

// ---- NameBox ----

namespace {

class AccessibleNameBox final : public QAccessibleWidget,
                                public QAccessibleTextInterface,
                                public QAccessibleEditableTextInterface {
public:
    explicit AccessibleNameBox(NameBox* box) : QAccessibleWidget(box, QAccessible::EditableText) {
        addControllingSignal(QStringLiteral("returnPressed()"));
    }

    QString text(QAccessible::Text t) const override {
        return t == QAccessible::Value ? box()->text() : QAccessibleWidget::text(t);
    }
    void setText(QAccessible::Text t, const QString& text) override {
        if (t != QAccessible::Value) return QAccessibleWidget::setText(t, text);
        replaceText(0, characterCount(), text);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = !box()->isReadOnly();
        s.readOnly = box()->isReadOnly();
        s.selectableText = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        if (type == QAccessible::EditableTextInterface) return static_cast<QAccessibleEditableTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // ---- the text ----
    void selection(int index, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        if (index != 0 || !box()->hasSelectedText()) return;
        *startOffset = box()->selectionStart();
        *endOffset = box()->selectionEnd();
    }
    int selectionCount() const override { return box()->hasSelectedText() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int index) override {
        if (index == 0) box()->deselect();
    }
    void setSelection(int index, int startOffset, int endOffset) override {
        if (index == 0) box()->setSelection(startOffset, endOffset - startOffset);
    }
    int cursorPosition() const override { return box()->cursorPosition(); }
    void setCursorPosition(int position) override { box()->setCursorPosition(position); }
    QString text(int startOffset, int endOffset) const override {
        const QString all = box()->text();
        const int size = static_cast<int>(all.size());
        startOffset = std::clamp(startOffset, 0, size);
        endOffset = endOffset < 0 ? size : std::clamp(endOffset, startOffset, size);
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return static_cast<int>(box()->text().size()); }
    QRect characterRect(int offset) const override {
        const QString all = box()->text();
        if (offset < 0 || offset >= all.size()) return {};
        // Measured from the caret, which the box places with its scrolling and margins.
        const QFontMetrics metrics(box()->font());
        const QRect caret = box()->caretRect();
        const int x = caret.center().x() + metrics.horizontalAdvance(all.left(offset)) -
                      metrics.horizontalAdvance(all.left(box()->cursorPosition()));
        const QRect r(x, caret.top(), metrics.horizontalAdvance(all.at(offset)), caret.height());
        return QRect(box()->mapToGlobal(r.topLeft()), r.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint local = box()->mapFromGlobal(point);
        return box()->rect().contains(local) ? box()->cursorPositionAt(local) : -1;
    }
    void scrollToSubstring(int startIndex, int endIndex) override {
        box()->setCursorPosition(endIndex);
        box()->setCursorPosition(startIndex);
    }
    // One run without attributes over the whole text.
    QString attributes(int, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    // ---- editing, as typing would ----
    void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, {}); }
    void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
    void replaceText(int startOffset, int endOffset, const QString& text) override {
        if (box()->isReadOnly()) return;
        box()->setSelection(startOffset, endOffset - startOffset);
        if (text.isEmpty() && box()->hasSelectedText()) box()->del();
        else box()->insert(text);
    }

private:
    NameBox* box() const { return static_cast<NameBox*>(widget()); }
};

}  // namespace

NameBox::NameBox(QWidget* parent) : QLineEdit(parent) { widgets::registerAccessible<NameBox, AccessibleNameBox>(); }

}  // namespace filechooser
