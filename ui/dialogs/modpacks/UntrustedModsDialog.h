#pragma once

#include <QDialog>
#include <QStringList>

#include <chrono>

class QCheckBox;
class QDialogButtonBox;
class QListWidget;

// Asks the user to trust a modpack that carries mods from outside the mod platforms. The
// confirmation box only becomes usable after a pause, so the warning is not clicked away
// unread; OK needs the box ticked.
class UntrustedModsDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds defaultConfirmDelay{3000};

    // mods: one text per offending file, listed in this order. Tests shorten the pause.
    UntrustedModsDialog(const QStringList &mods, QWidget *parent = nullptr,
                        std::chrono::milliseconds confirmDelay = defaultConfirmDelay);

private:
    void buildForm();

    QListWidget *m_modList = nullptr;
    QCheckBox *m_confirmCheckbox = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
