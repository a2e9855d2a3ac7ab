#pragma once

#include <QList>
#include <QString>

class BasePage;

// Supplies the pages of a paged dialog when the dialog opens.
class BasePageProvider {
public:
    virtual ~BasePageProvider() = default;

    // New pages, in display order; the caller takes them over.
    virtual QList<BasePage *> getPages() = 0;
    virtual QString dialogTitle() = 0;
};
