/*
 * Builds one progress row in code: two labels side by side above a bar. The constructor creates
 * the widgets through a private struct, and the accessors then hand them out for the caller to
 * fill in.
 */
#include "ui/widgets/SubTaskProgressBar.h"

#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QVBoxLayout>

// These are plain pointers to widgets and layouts that Qt's parent ownership deletes along with
// the form, so destroying this struct frees none of them.
struct SubTaskProgressBar::Ui {
    QVBoxLayout *verticalLayout = nullptr;
    QHBoxLayout *horizontalLayout = nullptr;
    QLabel *statusLabel = nullptr;
    QLabel *statusDetailsLabel = nullptr;
    QProgressBar *progressBar = nullptr;

    void setupUi(QWidget *form)
    {
        // A name the form already has is kept.
        if (form->objectName().isEmpty())
            form->setObjectName(QStringLiteral("SubTaskProgressBar"));
        form->resize(312, 86);
        // The row may widen with its surroundings, but its height stays at what its layout asks
        // for.
        QSizePolicy policy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
        policy.setHeightForWidth(form->sizePolicy().hasHeightForWidth());
        form->setSizePolicy(policy);

        QFont small;
        small.setPointSize(8);
        const auto interaction = Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard | Qt::LinksAccessibleByMouse
                                 | Qt::LinksAccessibleByKeyboard;

        verticalLayout = new QVBoxLayout(form);
        verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
        verticalLayout->setSpacing(0);
        // This layout is made without a parent and belongs to nobody until the vertical layout
        // takes it in below.
        horizontalLayout = new QHBoxLayout();
        horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
        horizontalLayout->setSpacing(8);

        statusLabel = new QLabel(form);
        statusLabel->setObjectName(QStringLiteral("statusLabel"));
        statusLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        statusLabel->setFont(small);
        statusLabel->setWordWrap(true);
        statusLabel->setTextInteractionFlags(interaction);
        // Subtask texts name files and servers: never markup.
        statusLabel->setTextFormat(Qt::PlainText);
        horizontalLayout->addWidget(statusLabel);

        statusDetailsLabel = new QLabel(form);
        statusDetailsLabel->setObjectName(QStringLiteral("statusDetailsLabel"));
        // The fixed vertical policy keeps this label at its own height when a wrapped status text
        // makes the line taller.
        statusDetailsLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        statusDetailsLabel->setFont(small);
        statusDetailsLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        statusDetailsLabel->setTextInteractionFlags(interaction);
        statusDetailsLabel->setTextFormat(Qt::PlainText);
        horizontalLayout->addWidget(statusDetailsLabel);
        // Only the status label has a stretch factor, so it takes the spare width while the
        // details keep the width they ask for.
        horizontalLayout->setStretch(0, 1);
        verticalLayout->addLayout(horizontalLayout);

        progressBar = new QProgressBar(form);
        progressBar->setObjectName(QStringLiteral("progressBar"));
        progressBar->setFont(small);
        progressBar->setTextVisible(true);
        verticalLayout->addWidget(progressBar);

        // This has to come after the labels are created, since it sets their texts through the
        // pointers.
        retranslateUi(form);
    }

    void retranslateUi(QWidget *form)
    {
        form->setWindowTitle(SubTaskProgressBar::tr("Form"));
        statusLabel->setText(SubTaskProgressBar::tr("Sub Task Status..."));
        statusDetailsLabel->setText(SubTaskProgressBar::tr("Status Details"));
    }
};

SubTaskProgressBar::SubTaskProgressBar(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui>())
{
    ui->setupUi(this);
}

// Defined here, where the struct is complete, because the unique pointer must be able to delete
// it.
SubTaskProgressBar::~SubTaskProgressBar() = default;

// The accessors return widgets the row still owns: callers must not delete them or use them after
// the row is gone.
QLabel *SubTaskProgressBar::statusLabel() const
{
    return ui->statusLabel;
}

QLabel *SubTaskProgressBar::statusDetailsLabel() const
{
    return ui->statusDetailsLabel;
}

QProgressBar *SubTaskProgressBar::progressBar() const
{
    return ui->progressBar;
}
