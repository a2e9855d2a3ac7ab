#pragma once

#include <QMessageBox>
#include <QString>

#include <functional>

class QFileInfo;
class QWidget;

// The boxes, file choosers and folder openings of the global settings pages: the desktop's
// unless a test scripts them.
struct SettingsPrompts {
    // One message box. Outside words in the texts are shown as plain text.
    struct Box {
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString title;
        QString text;
        QString informativeText;
        QMessageBox::StandardButtons buttons = QMessageBox::Ok;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
        // Behind the box's "Show Details" button; none when empty.
        QString detailedText;
    };

    // The folder chosen; empty when cancelled.
    std::function<QString(QWidget *parent, const QString &caption, const QString &start)> chooseFolder;
    // The file chosen; empty when cancelled.
    std::function<QString(QWidget *parent, const QString &caption, const QString &start, const QString &filter)>
        chooseFile;
    // Shows the box modally and returns the button pressed.
    std::function<QMessageBox::StandardButton(QWidget *parent, const Box &box)> ask;
    // Opens a folder in the desktop's file manager.
    std::function<void(const QFileInfo &folder)> openFolder;

    static SettingsPrompts desktop();
    // A warning asking Yes or No, No by default: the form of every "are you sure" question.
    static Box warningQuestion(const QString &title, const QString &text);
};
