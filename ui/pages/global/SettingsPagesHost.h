#pragma once

#include "ui/widgets/settings/LanguageSelectionWidget.h"

#include <QIcon>
#include <QString>

#include <optional>

class QWidget;
class ThemeRegistry;

// What the global settings pages need of the program around them beyond its settings: the theme
// registry, the translations, the external updater's preferences, the proxy switch and the cat
// announcement. The application implements it and installs itself while it lives; a test
// installs its own. Without a host every answer is the harmless "nothing there".
class SettingsPagesHost {
public:
    virtual ~SettingsPagesHost() = default;

    // Null where there is none.
    virtual ThemeRegistry *themeRegistry() { return nullptr; }
    // The hooks of the translations model; nothing where there is none.
    virtual std::optional<LanguageSelectionWidget::Translations> languageTranslations() { return std::nullopt; }

    // The external updater's automatic check; nothing when no updater is present.
    struct UpdaterPreferences {
        bool autoCheck = false;
        double intervalSeconds = 0;
    };
    virtual std::optional<UpdaterPreferences> updaterPreferences() const { return std::nullopt; }
    virtual void setUpdaterAutoCheck(bool) {}
    virtual void setUpdaterCheckInterval(double) {}

    // Switches the program's own network connections to that proxy at once.
    virtual void applyProxySettings(const QString &, const QString &, quint16, const QString &, const QString &) {}
    // A cat pack was picked: the windows that show the cat draw it again.
    virtual void announceCatChanged(int) {}

    // Runs the global settings dialog on the page of that id (empty: the first) and returns once
    // it has closed.
    virtual void showGlobalSettings(QWidget *, const QString &) {}
    // Opens a JSON file in the user's editor; false when none could be started.
    virtual bool editJsonFile(const QString &) const { return false; }
    // The instance icon of that key; null where there are no icons.
    virtual QIcon instanceIcon(const QString &) const { return {}; }

    // The installed host, or one that answers "nothing there" while none is installed.
    static SettingsPagesHost &current();
    // Installs the host of this run; null removes it.
    static void install(SettingsPagesHost *host);
};
