#pragma once
// The widgets that show the list models and hand the user's picks back to them.
#include <QComboBox>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <cstdint>

#include "filechooser/list_models.h"

namespace filechooser {

class DriveListBox : public QComboBox {
    Q_OBJECT
public:
    DriveListBox(DriveList& model, QWidget* parent);
    DriveList& model() { return m_model; }
    void showPopup() override;

private:
    void sync();
    DriveList& m_model;
};

class DirListBox : public QListWidget {
    Q_OBJECT
public:
    DirListBox(DirList& model, QWidget* parent);
    DirList& model() { return m_model; }
    // Row of a model index: the ancestors come first, so row = ancestors + index.
    int rowOf(int index) const { return m_model.ancestorCount() + index; }

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    void sync();
    void pick(int row);
    DirList& m_model;
    std::uint64_t m_generation = 0;
    QStringList m_shown;
};

// The files, drawn from the model's names as the view scrolls to them: no object per file.
class FileListBox : public QListView {
    Q_OBJECT
public:
    FileListBox(FileList& model, QWidget* parent);
    FileList& model() { return m_model; }
    int count() const;
    int currentRow() const;

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    class Rows;
    void sync();
    FileList& m_model;
    Rows* m_rows;
    std::uint64_t m_generation = 0;
    bool m_syncing = false;
};

// The name box. A screen reader reads its text in runs of like attributes: it has one run over
// the whole text, where the toolkit's own line edit answers with runs of no characters, which
// Orca joins into a text one character short.
class NameBox : public QLineEdit {
    Q_OBJECT
public:
    explicit NameBox(QWidget* parent);
    // Where the caret is drawn, in the box's coordinates.
    QRect caretRect() const { return cursorRect(); }
};

class TypeListBox : public QComboBox {
    Q_OBJECT
public:
    TypeListBox(TypeList& model, QWidget* parent);
    TypeList& model() { return m_model; }

private:
    void sync();
    TypeList& m_model;
};

}  // namespace filechooser
