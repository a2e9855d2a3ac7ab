#pragma once

#include <QMap>
#include <QString>

// The dialog that exports an instance's mods as a list.
class ExportToModListDialog {
public:
    // The one-line template of each export format (0 HTML, 1 Markdown, 2 plain text, 3 JSON,
    // 4 CSV); the custom format has none. Editing the shown template away from its format's text
    // switches the dialog to the custom format.
    static const QMap<int, QString> defaultTemplates;
};
