#pragma once

#include "modplatform/atlauncher/UserInteractionSupport.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

// Answers the ATLauncher install's questions with windows over the given widget. Each window is
// shown without a loop of its own and answers through the question's callback when it closes;
// a window the user closes without answering counts as cancelling.
class AtlUserInteractionSupportImpl : public QObject, public ATLauncher::UserInteractionSupport {
    Q_OBJECT

public:
    // parent: the windows' parent; not owned and may go first (the questions then end as cancelled).
    explicit AtlUserInteractionSupportImpl(QWidget *parent);
    ~AtlUserInteractionSupportImpl() override;

    void selectOptionalMods(const ATLauncher::PackVersion &version, const QList<ATLauncher::VersionMod> &mods,
                            std::function<void(std::optional<QStringList>)> done) override;
    void chooseLoaderVersion(const Meta::VersionList::Ptr &versions, const QString &gameVersion,
                             std::function<void(const QString &)> done) override;
    void resolveBlockedMods(const QString &title, const QString &text, const QList<BlockedMod> &mods,
                            const QString &hashType,
                            std::function<void(std::optional<QList<BlockedMod>>)> done) override;
    void showMessage(const QString &message, std::function<void()> done) override;

    // The recommended version the chooser starts on: the first that fits the game version.
    static QString preferredVersion(const Meta::VersionList &versions, const QString &gameVersion);

private:
    // Keeps the window so that it closes with this object. A window destroyed before it was
    // answered (its parent went first) cancels: the install must not wait for it forever.
    void track(QWidget *window, const std::shared_ptr<bool> &answered, std::function<void()> cancel);

    QPointer<QWidget> m_parentWidget;
    QList<QPointer<QWidget>> m_windows;
};
