#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;

// A check list of a modpack's optional files. Every row starts unchecked; the installer installs
// the unchecked ones disabled.
class OptionalModDialog : public QDialog {
    Q_OBJECT

public:
    // mods: the optional files' names, in display order.
    OptionalModDialog(QWidget *parent, const QStringList &mods);

    // The names of the checked rows, in list order.
    QStringList selectedOptionalMods() const;

private:
    void buildForm();
    void setAllChecked(bool checked);

    QListWidget *m_list = nullptr;
};
