#pragma once

#include <QDialog>

struct BuildInfo;

// What the program is and how it was built, its credits and its licences.
class AboutDialog : public QDialog {
    Q_OBJECT

public:
    explicit AboutDialog(QWidget *parent = nullptr);
    // Shows the given build instead of this one's.
    AboutDialog(const BuildInfo &build, QWidget *parent);

private:
    void setupUi(const BuildInfo &build);
    QWidget *aboutTab(const BuildInfo &build);
    QWidget *creditsTab(const BuildInfo &build);
    QWidget *licenseTab();
};
