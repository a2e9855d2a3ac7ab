#pragma once

#include <QDialog>

class BasePageProvider;
class PageContainer;

// The modal dialog over the pages of one provider, with OK, Cancel and Help. OK and closing
// through the window frame apply the pages and close only when every page accepted; Cancel and
// Escape close without applying. Its size and place are kept in "PagedGeometry".
class PageDialog : public QDialog {
    Q_OBJECT

public:
    PageDialog(BasePageProvider *provider, const QString &defaultPageId = {}, QWidget *parent = nullptr);

    PageContainer *container() const { return m_container; }

    void accept() override;

signals:
    // The pages applied and the dialog closes.
    void applied();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    bool handleClose();

    PageContainer *m_container = nullptr; // child
};
