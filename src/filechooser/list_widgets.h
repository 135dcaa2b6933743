#pragma once
// The widgets that show the list models and hand the user's picks back to them.
#include <QComboBox>
#include <QListWidget>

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

private:
    void sync();
    void pick(int row);
    DirList& m_model;
    QStringList m_shown;
};

class FileListBox : public QListWidget {
    Q_OBJECT
public:
    FileListBox(FileList& model, QWidget* parent);
    FileList& model() { return m_model; }

private:
    void sync();
    FileList& m_model;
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
