#pragma once

#include <QString>

#include <functional>

class ProgressWidget;
class ProjectDescriptionPage;
class QAbstractItemView;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QObject;
class QPushButton;
class QSize;
class QSortFilterProxyModel;
class QTimer;
class QTreeView;
class QVBoxLayout;
class QWidget;

// The parts every modpack browser page sets up the same way.
namespace ModpackPageFrame {

// The row above the list: the filter options button, then the search field.
struct SearchRow {
    QPushButton *filterButton = nullptr; // "filterButton"
    QLineEdit *searchEdit = nullptr;     // "searchEdit"
};

// Adds the search row at the end of the page's layout; the page sets the texts.
SearchRow addSearchRow(QWidget *page, QVBoxLayout *layout);

// Adds the search field ("searchEdit") at the end of the page's layout; the page sets the texts.
QLineEdit *addSearchField(QWidget *page, QVBoxLayout *layout);

// Adds the row of the list beside the selected pack's description (a layout named
// "horizontalLayout") at the end of the page's layout. The view becomes "packView": alternating
// rows, logos of iconSize, scrolled per pixel. Answers the description ("packDescription").
ProjectDescriptionPage *addListRow(QWidget *page, QVBoxLayout *layout, QAbstractItemView *view,
                                   const QSize &iconSize);

// Shows a whole catalogue, filtered and sorted by the filter model, as a flat list: with the
// header hidden the view keeps its default descending sort of column 0, which the filter models'
// comparisons are written for.
void showCatalogue(QTreeView *view, QSortFilterProxyModel *filter);

// The row under the list: the sort box, then the version box with its label.
struct VersionRow {
    QComboBox *sortByBox = nullptr;           // "sortByBox"
    QLabel *versionLabel = nullptr;           // "label"
    QComboBox *versionSelectionBox = nullptr; // "versionSelectionBox"
};

// Adds the version row, a layout named rowName, at the end of the page's layout.
VersionRow addVersionRow(QWidget *page, QVBoxLayout *layout, const QString &rowName);

// Searches once the user pauses typing: every edit restarts the timer for 350 ms. Return searches
// at once and goes no further (see SearchFieldFilter); with offeringList, an edit clears the
// current row of the list it answers, whose pack the page offers.
void delaySearch(QTimer &timer, QLineEdit *searchEdit, QObject *context, const std::function<void()> &search,
                 std::function<QAbstractItemView *()> offeringList = {});
// The progress of the list's fetch, hidden while idle, inserted into the layout at position.
ProgressWidget *insertFetchProgress(QWidget *page, QVBoxLayout *layout, int position);
// Where failures of the service show: the dialog stays usable, and the text is plain.
QLabel *makeMessageLabel(QWidget *page);
// The list of results ("packView"): no horizontal scroll bar, alternating rows, 48-pixel logos,
// scrolled per pixel.
QListView *makePackView();
// The version box's drop-down scrolls per pixel, with a scroll bar as needed, and shows every
// entry whole; the closed box has its entry as tool tip.
void setUpVersionBox(QComboBox *box);

} // namespace ModpackPageFrame
