#pragma once

#include <QModelIndex>
#include <QVariant>
#include <QWidget>

#include <functional>

class QAbstractItemModel;
class QCheckBox;
class QLabel;
class QTreeView;
class Setting;

// Lets the user pick the interface language and whether formats follow the system's regional
// settings. Picking a row switches the application at once; the host page stores the choice.
class LanguageSelectionWidget : public QWidget {
    Q_OBJECT

public:
    // What the widget needs of the application's translations model, which lives above ui/.
    struct Translations {
        QAbstractItemModel *model = nullptr; // not owned; Qt::UserRole of a row is its key
        std::function<bool(const QString &key)> applyLanguage;
        std::function<void(const QString &key)> refreshLanguage;
        std::function<QModelIndex()> currentLanguageIndex;
        std::function<QString()> selectedLanguage;
    };

    explicit LanguageSelectionWidget(Translations translations, QWidget *parent = nullptr);

    QString chosenLanguageKey() const;
    void retranslateTexts();

protected slots:
    void languageRowChanged(const QModelIndex &current, const QModelIndex &previous);
    void languageSettingChanged(const Setting &setting, const QVariant &value);

private:
    void formatCheckChanged(bool useSystemLocale);

    Translations m_translations;
    QTreeView *m_languageView = nullptr;
    QLabel *m_helpUsLabel = nullptr;
    QCheckBox *m_formatCheckbox = nullptr;
};
