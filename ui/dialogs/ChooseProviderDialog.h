#pragma once

#include "minecraft/modindex/ModIndex.h"

#include <QDialog>
#include <QString>

class QButtonGroup;
class QCheckBox;
class QFormLayout;
class QLabel;
class QPushButton;

// Asks which platform should find the metadata of an installed resource that has none, and
// whether the answer holds for this resource only or for all the remaining ones. The caller sets
// the explanation, runs the dialog and reads choice() afterwards; a rejected dialog skipped
// the resource (and with skipAll every following one).
class ChooseProviderDialog : public QDialog {
    Q_OBJECT

public:
    struct Choice {
        bool skipAll = false;
        bool confirmAll = false;
        bool tryOthers = false;
        ModPlatform::ResourceProvider chosenProvider = ModPlatform::ResourceProvider::MODRINTH;
    };

    explicit ChooseProviderDialog(QWidget *parent = nullptr);

    void setExplanation(const QString &explanation);
    Choice choice() const { return m_providers; }

protected:
    void showEvent(QShowEvent *event) override;

private slots:
    void skipOne();
    void skipAll();
    void confirmOne();
    void confirmAll();

private:
    void buildForm();
    void addProviders();
    void takeSelection();

    QLabel *m_explanationLabel = nullptr;
    QCheckBox *m_tryOthersCheckbox = nullptr;
    QPushButton *m_skipOneButton = nullptr;
    QPushButton *m_skipAllButton = nullptr;
    QPushButton *m_confirmAllButton = nullptr;
    QPushButton *m_confirmOneButton = nullptr;
    QFormLayout *m_providersLayout = nullptr;
    QButtonGroup *m_providersGroup = nullptr; // owned (child)
    Choice m_providers;
};
