#pragma once

#include <QString>

#include <functional>

class QAbstractItemView;
class QObject;
class QWidget;

// The road's steps that act on the program's widgets the way a user does: clicks, typing, menu
// entries, rows of views, combo box entries, settings pages and tabs. Each returns false while
// what it acts on is not there or cannot be used yet, and true once the act is on its way.
class RoadActions {
public:
    // The acts still to come end with the context (not owned).
    explicit RoadActions(QObject *context);

    bool click(const QString &name);
    bool choose(const QString &name, const QString &entry);
    // The field's text (a line or number field, usable) replaced by typing.
    bool type(const QString &name, const QString &text);
    bool pick(const QString &name, const QString &text, bool twice = false);
    // The combo box's entry showing the text; at once: picked in the box's open list, the box
    // reporting one choice, else stepped to with the arrow keys on the closed box, each step a
    // choice it reports.
    bool select(const QString &name, const QString &text, bool atOnce = false);
    bool scrollTo(const QString &name, const QString &text);
    bool close(const QString &name);
    bool choosePage(const QString &text);
    bool chooseTab(const QString &name, const QString &text);

private:
    // The same as pick in the first visible view accepts takes that shows the row.
    bool pickIn(const std::function<bool(const QAbstractItemView *)> &accepts, const QString &text,
                bool twice = false);
    // Acts on the widget from the event loop, when it still exists: an action that opens a
    // modal dialog returns only when the dialog closes, and the steps answering it run meanwhile.
    void later(QWidget *widget, const std::function<void(QWidget *)> &action);

    QObject *m_context; // not owned
};
