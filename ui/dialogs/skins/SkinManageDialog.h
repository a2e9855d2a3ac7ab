#pragma once

#include "minecraft/auth/MinecraftAccount.h"
#include "ui/dialogs/skins/SkinProvider.h"

#include <QDialog>
#include <QHash>
#include <QImage>
#include <QItemSelection>
#include <QMessageBox>
#include <QPointer>
#include <QString>

#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class SkinList;
class SkinOpenGLWindow;
class Task;

// The skins of one Microsoft account: the skins folder as a list, the selected skin on a 3D
// player model (or a flat picture where OpenGL is not to be used), its arm model and cape, and
// imports from a file, an address or another player's name. OK uploads the selected skin with
// its model and cape and refreshes the account; the dialog is accepted only when all of that
// succeeded.
class SkinManageDialog : public QDialog, public SkinProvider {
    Q_OBJECT

public:
    // What the dialog asks the user and how it runs its work; the real dialogs unless a test
    // scripts them.
    struct Prompts {
        // The image file to import; empty when cancelled.
        std::function<QString(QWidget *parent)> chooseSkinFile;
        // A box with OK. A blocking one returns once it is closed, another is left open.
        std::function<void(QWidget *parent, const QString &title, const QString &text, QMessageBox::Icon icon,
                           bool blocking)>
            message;
        // A warning with Yes and No, No the default; true for Yes.
        std::function<bool(QWidget *parent, const QString &title, const QString &text)> confirm;
        // Runs the task under a progress dialog; true when it succeeded.
        std::function<bool(QWidget *parent, Task *task)> runTask;
    };

    // The folder of the "SkinsDir" setting and the real dialogs.
    SkinManageDialog(QWidget *parent, MinecraftAccount::Ptr account);
    SkinManageDialog(QWidget *parent, MinecraftAccount::Ptr account, const QString &skinsFolder, Prompts prompts);
    ~SkinManageDialog() override;

    SkinModel *selectedSkin() override;
    QHash<QString, QImage> capeImages() override { return m_capeImagesById; }

    // Null when the flat preview is shown.
    SkinOpenGLWindow *glPreview() const { return m_glWindow; }
    SkinList *skinList() const { return m_skinList; }

    static Prompts dialogPrompts();
    // A cape, or with elytra both wings side by side, as its icon and picture.
    static QImage makeCapePixmap(const QImage &capeTexture, bool elytra);

public slots:
    void accept() override;

private slots:
    void selectionChanged(const QItemSelection &selected, const QItemSelection &deselected);
    void skinsChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight, const QList<int> &roles);
    void activated(const QModelIndex &index);
    void delayed_scroll(const QModelIndex &index);
    void on_openDirBtn_clicked();
    void on_fileBtn_clicked();
    void on_urlBtn_clicked();
    void on_userBtn_clicked();
    void on_capeCombo_currentIndexChanged(int index);
    void on_steveBtn_toggled(bool checked);
    void on_resetBtn_clicked();
    void show_context_menu(const QPoint &position);
    void on_action_Rename_Skin_triggered(bool checked);
    void on_action_Delete_Skin_triggered(bool checked);

protected:
    bool eventFilter(QObject *object, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void buildForm();
    void connectForm();
    void choosePreview();
    void loadCapes();
    void showPreviewOf(SkinModel *skin);
    // The selected skin on the preview, with its cape and arm model chosen; nothing before its
    // image is in.
    void showSelectedSkin();
    void updateCapeImage();
    // Runs the change on the 3D preview's scene and redraws; nothing without a scene.
    void changeScene(const std::function<void()> &change);
    QString capesFolder() const;
    QString accessToken() const;

    MinecraftAccount::Ptr m_account;
    Prompts m_prompts;
    QString m_skinsFolder;
    SkinList *m_skinList = nullptr; // owned (child)
    QString m_selectedSkinKey;
    QHash<QString, QImage> m_capeImagesById;
    QHash<QString, int> m_capeRowById;
    SkinOpenGLWindow *m_glWindow = nullptr; // owned, deleted by the destructor
    QLabel *m_flatPreview = nullptr;        // owned (child)

    QAction *m_deleteAction = nullptr;
    QAction *m_renameAction = nullptr;
    QVBoxLayout *m_skinLayout = nullptr;
    QRadioButton *m_steveBtn = nullptr;
    QRadioButton *m_alexBtn = nullptr;
    QCheckBox *m_elytraCB = nullptr;
    QComboBox *m_capeCombo = nullptr;
    QLabel *m_capeImage = nullptr;
    QListView *m_listView = nullptr;
    QPushButton *m_openDirBtn = nullptr;
    QPushButton *m_resetBtn = nullptr;
    QLineEdit *m_urlLine = nullptr;
    QPushButton *m_urlBtn = nullptr;
    QPushButton *m_userBtn = nullptr;
    QPushButton *m_fileBtn = nullptr;
    QDialogButtonBox *m_buttonBox = nullptr;
};
