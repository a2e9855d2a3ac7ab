#pragma once

#include "minecraft/modindex/ModIndex.h"
#include "ui/widgets/views/FastFileIconProvider.h"

#include <QDialog>

#include <functional>

class BaseInstance;
class FileIgnoreProxy;
class QCheckBox;
class QDialogButtonBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTreeView;
class QWidget;

// Exports an instance as a Modrinth or CurseForge pack: the pack's description, the files of
// the game folder to leave out, and the export task under a progress dialog. The description is
// kept in the instance's settings, the exclusions in its ".packignore".
class ExportPackDialog : public QDialog {
    Q_OBJECT

public:
    ExportPackDialog(BaseInstance *instance, QWidget *parent, ModPlatform::ResourceProvider platform);

    void done(int result) override;
    void updateOkButton();

    // Asks for the output file (caption, start path, filter); the file dialog unless replaced.
    std::function<QString(const QString &, const QString &, const QString &)> askSaveFile;

    FileIgnoreProxy *proxy() const { return m_proxy; }

    // The chosen path with the platform's suffix where it lacks one (case-sensitive).
    static QString withPackSuffix(ModPlatform::ResourceProvider platform, const QString &path);

private:
    void buildForm();
    void exportPack(const QString &name, const QString &output);

    BaseInstance *m_instance;
    ModPlatform::ResourceProvider m_platform;
    FastFileIconProvider m_icons;
    QFileSystemModel *m_files = nullptr;
    FileIgnoreProxy *m_proxy = nullptr;

    QLineEdit *m_name = nullptr;
    QLineEdit *m_version = nullptr;
    QLabel *m_authorLabel = nullptr;
    QLineEdit *m_author = nullptr;
    QLabel *m_summaryLabel = nullptr;
    QPlainTextEdit *m_summary = nullptr;
    QWidget *m_memoryWidget = nullptr;
    QCheckBox *m_memoryCheck = nullptr;
    QSpinBox *m_memory = nullptr;
    QTreeView *m_tree = nullptr;
    QCheckBox *m_optionalFiles = nullptr;
    QDialogButtonBox *m_buttons = nullptr;
};
