/*
 * Maps each export format's number to a one-line template with placeholders in braces; the JSON
 * line carries its own trailing comma, and the CSV line quotes only the authors.
 */
#include "ui/dialogs/ExportToModListDialog.h"

const QMap<int, QString> ExportToModListDialog::defaultTemplates = {
    {0, QStringLiteral(R"(<li><a href="{url}">{name}</a> [{version}] by {authors}</li>)")},
    {1, QStringLiteral("[{name}]({url}) [{version}] by {authors}")},
    {2, QStringLiteral("{name} ({url}) [{version}] by {authors}")},
    {3, QStringLiteral(R"({"name":"{name}","url":"{url}","version":"{version}","authors":"{authors}"},)")},
    {4, QStringLiteral(R"({name},{url},{version},"{authors}")")},
};
