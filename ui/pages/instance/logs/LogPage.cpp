/*
 * Shows the log model of an instance's launch in a text view, with a formatting proxy between
 * them. Lines run from the launch's model through m_proxy to m_text; the boxes and buttons act
 * back on m_model, which the page shares with the launch. There may be no launch, so m_model may
 * be null and the slots that use it test for that first. When one launch replaces another,
 * attachLaunchTask() swaps the proxy's source while proxy and view stay the same.
 */
#include "ui/pages/instance/logs/LogPage.h"

#include "core/logs/LogModel.h"
#include "minecraft/instances/BaseInstance.h"
#include "minecraft/launch/LaunchTask.h"
#include "ui/pages/BasePageContainer.h"
#include "ui/pages/instance/logs/LogFormatProxyModel.h"
#include "ui/widgets/views/LogView.h"
#include "ui/widgets/UiHelpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateTime>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace {

QString logPageNow()
{
    return QDateTime::currentDateTime().toString(Qt::RFC2822Date);
}

} // namespace

LogPage::LogPage(BaseInstance *instance, QWidget *parent) : QWidget(parent), m_instance(instance)
{
    // The form comes first: the proxy is set on m_text, and attachLaunchTask() reads and writes
    // the boxes created there.
    setupForm();
    m_proxy = new LogFormatProxyModel(this);
    m_proxy->setFont(LogFormatProxyModel::consoleFont());
    m_text->setModel(m_proxy);

    // A launch already there when the page is built hands its options to the page; later ones
    // arrive through the signal and take the page's options.
    if (m_instance->launchTask())
        attachLaunchTask(m_instance->launchTask(), true);
    connect(m_instance, &BaseInstance::launchTaskChanged, this, &LogPage::onInstanceLaunchTaskChanged);

    m_text->attachSearchBar(m_searchBar, this);
}

void LogPage::setupForm()
{
    setObjectName(QStringLiteral("LogPage"));
    resize(825, 782);
    auto *grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    auto *row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));

    // The object names are part of the wiring: connectSlotsByName() pairs a widget named btnCopy
    // with the slot on_btnCopy_clicked. Renaming one without the other leaves the button without
    // effect.
    const auto named = [this](auto *widget, const char *name) {
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    m_trackLogCheckbox = named(new QCheckBox(this), "trackLogCheckbox");
    m_wrapCheckbox = named(new QCheckBox(this), "wrapCheckbox");
    m_colorCheckbox = named(new QCheckBox(this), "colorCheckbox");
    // Checked is the state used while no launch exists; the first model attached later receives
    // it.
    for (QCheckBox *box : {m_trackLogCheckbox, m_wrapCheckbox, m_colorCheckbox}) {
        box->setChecked(true);
        row->addWidget(box);
    }
    row->addStretch();
    m_btnCopy = named(new QPushButton(this), "btnCopy");
    m_btnPaste = named(new QPushButton(this), "btnPaste");
    m_btnClear = named(new QPushButton(this), "btnClear");
    row->addWidget(m_btnCopy);
    row->addWidget(m_btnPaste);
    row->addWidget(m_btnClear);
    grid->addLayout(row, 0, 0, 1, 5);

    m_text = named(new LogView(this), "text");
    m_text->setLineCut(LogView::consoleLineCut);
    m_text->setReadOnly(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard
                                    | Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_text->setCenterOnScroll(false);
    grid->addWidget(m_text, 1, 0, 1, 5);

    m_searchBar = named(new QLineEdit(this), "searchBar");
    grid->addWidget(m_searchBar, 2, 0, 1, 2);
    m_findButton = named(new QPushButton(this), "findButton");
    grid->addWidget(m_findButton, 2, 2);
    auto *line = named(new QFrame(this), "line");
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    grid->addWidget(line, 2, 3);
    m_btnBottom = named(new QPushButton(this), "btnBottom");
    grid->addWidget(m_btnBottom, 2, 4);

    setTabOrder(m_trackLogCheckbox, m_wrapCheckbox);
    setTabOrder(m_wrapCheckbox, m_colorCheckbox);
    setTabOrder(m_colorCheckbox, m_btnCopy);
    setTabOrder(m_btnCopy, m_btnPaste);
    setTabOrder(m_btnPaste, m_btnClear);
    setTabOrder(m_btnClear, m_text);
    setTabOrder(m_text, m_findButton);
    retranslate();
    // Must run after the widgets exist and carry their names, since it searches the page's
    // children for them.
    QMetaObject::connectSlotsByName(this);
}

void LogPage::retranslate()
{
    m_trackLogCheckbox->setText(tr("Keep updating"));
    m_wrapCheckbox->setText(tr("Wrap lines"));
    m_colorCheckbox->setText(tr("Color lines"));
    m_btnCopy->setText(tr("&Copy"));
    m_btnCopy->setToolTip(tr("Copy the whole log into the clipboard"));
    m_btnPaste->setText(tr("Upload"));
    m_btnPaste->setToolTip(tr("Upload the log to the paste service configured in preferences"));
    m_btnClear->setText(tr("Clear"));
    m_btnClear->setToolTip(tr("Clear the log"));
    m_searchBar->setPlaceholderText(tr("Search"));
    m_findButton->setText(tr("Find"));
    m_btnBottom->setText(tr("Bottom"));
    m_btnBottom->setToolTip(tr("Scroll all the way to bottom"));
}

void LogPage::onInstanceLaunchTaskChanged(LaunchTask *task)
{
    attachLaunchTask(task, false);
}

// Makes the task's model the one shown, or empties the page when task is null. initial tells which
// side wins: true copies the model's wrap, colour and suspend options into the boxes, false writes
// the boxes into the new model, so the user's choices carry over from launch to launch.
void LogPage::attachLaunchTask(LaunchTask *task, bool initial)
{
    m_launchTask = task;
    if (!task) {
        // The proxy lets go of the model before the page gives up its share, which may be the last
        // one.
        m_proxy->setSourceModel(nullptr);
        m_model.reset();
        return;
    }
    m_model = task->ensureLogModel();
    m_proxy->setSourceModel(m_model.get());
    if (initial) {
        // setChecked() does not emit clicked(), so the on_..._clicked slots do not run here and
        // the view has to be set directly.
        m_wrapCheckbox->setChecked(m_model->wrapLines());
        m_text->setWordWrap(m_model->wrapLines());
        m_colorCheckbox->setChecked(m_model->colorLines());
        m_text->setColorLines(m_model->colorLines());
        m_trackLogCheckbox->setChecked(!m_model->isSuspended());
    } else {
        m_model->setLineWrap(m_wrapCheckbox->isChecked());
        m_model->setColorLines(m_colorCheckbox->isChecked());
        // The box and the model state are opposites: "Keep updating" checked means not suspended.
        m_model->suspend(!m_trackLogCheckbox->isChecked());
    }
}

void LogPage::on_btnPaste_clicked()
{
    if (!m_model)
        return;
    // Added before the dump is taken, so the uploaded text should end with the time of the upload.
    m_model->addLine(MessageLevel::Launcher, QStringLiteral("Log upload triggered at: %1").arg(logPageNow()));
    const UiHelpers::UploadResult result = UiHelpers::uploadLog(tr("Minecraft Log"), m_model->plainTextDump(), this);
    // The upload ran a dialog: the launch, and with it the model, may have changed meanwhile.
    if (!m_model)
        return;
    // Three outcomes: no result is a failure with its error text, a result holding a value is the
    // address of the upload, and a result without a value means the user canceled.
    if (!result)
        m_model->addLine(MessageLevel::Error, QStringLiteral("Log upload failed: %1").arg(result.error()));
    else if (result->has_value())
        m_model->addLine(MessageLevel::Launcher, QStringLiteral("Log uploaded to: %1").arg(**result));
    else
        m_model->addLine(MessageLevel::Error, QStringLiteral("Log upload canceled"));
}

void LogPage::on_btnCopy_clicked()
{
    if (!m_model)
        return;
    // As with the upload, the note goes in before the dump and so is meant to be part of the
    // copied text.
    m_model->addLine(MessageLevel::Launcher, QStringLiteral("Clipboard copy at: %1").arg(logPageNow()));
    UiHelpers::setClipboardText(m_model->plainTextDump());
}

void LogPage::on_btnClear_clicked()
{
    if (!m_model)
        return;
    m_model->clear();
    // The page may stand outside a container, where there is nothing to refresh.
    if (container)
        container->refreshContainer();
}

void LogPage::on_btnBottom_clicked()
{
    m_text->scrollToBottom();
}

void LogPage::on_trackLogCheckbox_clicked(bool checked)
{
    if (m_model)
        m_model->suspend(!checked);
}

void LogPage::on_wrapCheckbox_clicked(bool checked)
{
    // The view follows the box even without a model; the model keeps the choice too, so a page
    // built later on the same launch can take it over.
    m_text->setWordWrap(checked);
    if (m_model)
        m_model->setLineWrap(checked);
}

void LogPage::on_colorCheckbox_clicked(bool checked)
{
    m_text->setColorLines(checked);
    if (m_model)
        m_model->setColorLines(checked);
}

void LogPage::on_findButton_clicked()
{
    // Holding Shift while clicking searches backwards.
    const bool reverse = QApplication::queryKeyboardModifiers().testFlag(Qt::ShiftModifier);
    m_text->findNext(m_searchBar->text(), reverse);
}

