#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QWidget;

// One question or message the application puts to the user: a message box, or the offer of a
// program update.
struct PromptRequest {
    // Notice: a box without icon.
    enum class Kind : quint8 { Information, Warning, Critical, Question, UpdateOffer, Notice };

    Kind kind = Kind::Information;
    QString title;
    QString text; // for an update offer: the release notes (Markdown)
    QString detailedText;
    // Rich text of our own below the text; empty for none.
    QString informativeText;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // False: the box is shown and left open, and the answer is not waited for.
    bool blocking = true;
    int minimumWidth = 0;
    QWidget *parent = nullptr; // not owned; null: a window of its own

    // Update offers only
    QString currentVersion;
    QString offeredVersion;
};

// The one way the application core asks the user something: at start-up (fatal errors, update
// markers, the data migration offer) and for the updater. The widgets answer by default; a
// test installs a hook that answers instead, so no box ever waits for a person.
class Prompter {
public:
    // Results of an update offer.
    enum UpdateOfferResult { InstallUpdate = 10, RemindLater = 11, SkipVersion = 12 };

    using Hook = std::function<int(const PromptRequest &request)>;

    // The clicked standard button of a box, the result of an update offer; NoButton (0) for a
    // box that does not block.
    static int ask(const PromptRequest &request);
    // An empty hook gives the questions back to the widgets.
    static void setHook(Hook hook);

private:
    static int askWithWidgets(const PromptRequest &request);
};
