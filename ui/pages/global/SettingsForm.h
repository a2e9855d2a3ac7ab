#pragma once

#include "ui/widgets/PageScrollArea.h"
#include "ui/widgets/WrappingCheckBox.h"

#include <QComboBox>
#include <QLatin1String>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <QWidget>

// Small pieces the settings pages build their forms from.
namespace SettingsForm {

// A new widget of the page's form, named so that tests and style sheets find it.
template <typename Widget> Widget *named(QWidget *parent, const char *name)
{
    auto *widget = new Widget(parent);
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The 6-pixel gap between the parts of a group.
inline QSpacerItem *gap()
{
    return new QSpacerItem(0, 6, QSizePolicy::Minimum, QSizePolicy::Fixed);
}

// Lets a combo box of names narrower than its longest name, so that a long theme or pack name
// does not widen the page past a small screen; it widens again where there is room. The list
// still shows every name whole, and the tool tip the chosen one.
inline void shrinkable(QComboBox *box)
{
    box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    box->setMinimumContentsLength(8);
    box->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QObject::connect(box, &QComboBox::currentTextChanged, box, &QWidget::setToolTip);
}

// Gives the page a layout without margins holding one resizable scroll area, and returns the
// layout of the area's contents, where the page's groups go.
inline QVBoxLayout *scrollingContents(QWidget *page)
{
    auto *outer = new QVBoxLayout(page);
    outer->setObjectName(QStringLiteral("verticalLayout"));
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scrollArea = named<PageScrollArea>(page, "scrollArea");
    scrollArea->setWidgetResizable(true);
    auto *contents = named<QWidget>(nullptr, "scrollAreaWidgetContents");
    auto *layout = new QVBoxLayout(contents);
    scrollArea->setWidget(contents);
    outer->addWidget(scrollArea);
    return layout;
}

} // namespace SettingsForm
