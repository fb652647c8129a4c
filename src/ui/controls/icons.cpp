#include "ui/controls/icons.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QPixmap>
#include <QStandardPaths>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <array>

namespace {

// What each picture stands for is the comment beside it; a new picture takes a new number.
constexpr std::array kToolbarPictures = std::to_array<PictureEntry>({
    {6, "go-home"},                              // Home
    {7, "call-start"},                           // contact by telephone; phone field
    {8, "document-send"},                        // contact by fax; fax field
    {9, "smartphone"},                           // SMS texts; mobile field
    {10, "view-list-details"},                   // all fields, editable
    {11, "printer"},                             // printer
    {13, "edit-find"},                           // find
    {14, "dialog-cancel"},                       // disabled, none, cancelled
    {17, "view-filter"},                         // other filters
    {18, "user-group-properties"},               // groups view
    {20, "edit-delete"},                         // deleted by the administrator
    {22, "mail-reply-all"},                      // a member's message
    {23, "emblem-success"},                      // success, validated
    {24, "document-edit"},                       // address or details updated
    {25, "mail-read"},                           // message read
    {30, "document-new"},                        // custom, other, create new
    {32, "server-database"},                     // mailing list created
    {33, "mail-mark-task"},                      // automated message sent
    {35, "system-search"},                       // filter and search
    {36, "dialog-ok-apply"},                     // enabled, default
    {37, "view-calendar-birthday"},              // birthday
    {45, "globe"},                               // country, map, domain
    {50, "office-chart-pie"},                    // statistics, pie chart
    {51, "view-financial-transfer-reconciled"},  // customer ordered
    {52, "view-calendar-upcoming-events"},       // scheduled message
    {73, "mail-message"},                        // the administrator's message; e-mail address
    {76, "list-add"},                            // search: add to the results
    {78, "view-history"},                        // member history page
    {80, "mail-client"},                         // desktop mail program
    {84, "office-chart-bar"},                    // bar chart
    {85, "preferences-desktop-locale"},          // language
    {87, "mail-forward"},                        // forward messages
    {88, "edit-entry"},                          // update request
    {89, "list-remove-user"},                    // unsubscribed, removed
    {90, "list-add-user"},                       // subscribed, added
    {91, "contact-new"},                         // subscribe request handled
    {92, "mail-mark-junk"},                      // undeliverable
    {94, "media-playback-pause"},                // e-mail task paused
    {95, "group"},                               // a group
    {96, "user-group-new"},                      // new group
    {97, "user-away"},                           // group without a new member for a year
    {98, "user-group-delete"},                   // group deleted
    {99, "object-locked"},                       // locked group
    {100, "dialog-error"},                       // serious error, send error
    {104, "document-open-recent"},               // history, any history item
    {109, "mail-message-new"},                   // contact by e-mail
    {111, "office-chart-line"},                  // membership over time
    {114, "folder-mail"},                        // folder-processing task
    {115, "mail-send"},                          // message sent, sending
    {116, "view-statistics"},                    // group detail
    {117, "im-user"},                            // member
    {118, "contact-new"},                        // new member
    {119, "rating-half"},                        // star member
    {120, "im-ban-user"},                        // frequently undeliverable, blocked
    {121, "help-hint"},                          // features
    {122, "mail-folder-inbox"},                  // all messages
    {123, "go-up"},                              // membership increase
    {124, "go-down"},                            // membership decrease
    {125, "view-institution"},                   // company
    {126, "text-xml"},                           // web-form schema
    {127, "rating"},                             // double star member
    {128, "system-users"},                       // all members
    {130, "internet-mail"},                      // message center
    {131, "mail-folder-outbox"},                 // outbox
    {132, "mail-folder-sent"},                   // completed tasks
    {133, "mail-queue"},                         // automated e-mails
    {134, "checkbox"},                           // check-box custom field
    {135, "x-office-address-book"},              // mailing list
    {140, "network-connect"},                    // connecting
    {141, "mail-send"},                          // sending a message
    {142, "emblem-checked"},                     // recipient accepted
    {143, "view-calendar-holiday"},              // on vacation
    {145, "mail-forwarded"},                     // other automated message
    {146, "mail-thread-ignored"},                // member sending refused, task cancelled
    {148, "mail-queued"},                        // awaiting confirmation, customer contact
    {149, "mail-receive"},                       // mail retrieval
    {150, "view-filter"},                        // member filter
    {153, "document-import"},                    // only in the address book
    {154, "document-edit"},                      // changed here
    {155, "document-revert"},                    // changed in the address book
    {156, "document-unequal"},                   // changed on both sides
    {157, "emblem-unavailable"},                 // action switched off
    {158, "task-complete"},                      // synchronized, validated, customer response
    {159, "arrow-up-double"},                    // strong increase
    {160, "arrow-down-double"},                  // strong decrease
    {161, "user-others"},                        // group without members
    {162, "user-offline"},                       // group without a new member for three years; hidden members
    {171, "mail-mark-read"},                     // letter, post, SMTP
    {172, "tag"},                                // mail program group names
    {173, "mail-send-receive-symbolic"},         // SMS sent
    {174, "media-playback-paused"},              // SMS task paused
    {175, "process-stop"},                       // SMS task cancelled
    {176, "task-complete"},                      // SMS task completed
    {177, "emblem-error"},                       // SMS task error
    {179, "tag-people"},                         // address book categories
    {188, "user-identity"},                      // member detail, full name
    {189, "zoom-in"},                            // search: within the results
    {190, "list-remove"},                        // search: remove from the results
    {191, "weather-many-clouds"},                // group cloud
    {192, "network-server"},                     // built-in mail server
    {193, "user-away-extended"},                 // member inactive for three years
    {194, "mail-client"},                        // default e-mail software
    {195, "user-group-properties"},              // all groups
    {196, "view-form"},                          // custom fields
    {197, "emblem-readonly"},                    // all fields, read only
    {198, "folder-cloud"},                       // cloud mail service
    {201, "insert-text"},                        // text custom field
    {202, "view-calendar-day"},                  // date custom field
    {203, "format-number-percent"},              // number custom field
    {204, "emblem-favorite"},                    // super star member
    {207, "document-save-all"},                  // back up
    {218, "data-error"},                         // processing error
    {219, "office-chart-ring"},                  // group membership share
    {220, "document-import"},                    // imported
    {222, "unknown"},                            // unknown, test sender
    {223, "view-calendar-timeline"},             // mailing list history
    {224, "edit-delete"},                        // deleted during synchronization
    {227, "archive-insert"},                     // archived tasks
    {241, "mail-replied"},                       // responded to a message
    {242, "view-calendar-list"},                 // group activity detail
    {243, "office-chart-area"},                  // group activity graph
    {244, "view-list-text"},                     // sending activity detail
    {245, "office-chart-area-stacked"},          // sending activity graph
});

// Index is the button kind less one: OK, Cancel, Help, Yes, No, Close, Abort, Retry, Ignore, All.
constexpr std::array kButtonPictures = {
    "dialog-ok",    "dialog-cancel", "help-contents", "dialog-ok-apply", "dialog-cancel",
    "window-close", "process-stop",  "view-refresh",  "go-next-skip",    "edit-select-all",
};

constexpr int kCheckboxCount = 4;

// Index is the folder kind; the kinds that nothing gives show a plain folder.
constexpr std::array kOutlookFolderPictures = {
    "folder-mail",    "folder", "view-pim-contacts", "user-trash",         "document-edit",    "folder",
    "folder",         "folder", "mail-folder-inbox", "mail-folder-outbox", "mail-folder-sent", "folder",
    "drive-harddisk", "folder", "mail-mark-junk",
};

QIcon ThemeIcon(const char* name)
{
    return QIcon::fromTheme(QString::fromLatin1(name));
}

/// Check boxes are drawn by the style, so that they match the check boxes beside them.
QIcon CheckboxIcon(int index)
{
    const QStyle* style = QApplication::style();
    QStyleOptionButton option;
    const int extent = style->pixelMetric(QStyle::PM_IndicatorWidth);
    option.rect = QRect(0, 0, extent, extent);
    option.palette = QApplication::palette();
    option.state = QStyle::State_Enabled;
    option.state |= index == 2 ? QStyle::State_On : index == 3 ? QStyle::State_NoChange : QStyle::State_Off;
    QIcon icon;
    for (const qreal scale : {1.0, 2.0}) {
        QPixmap pixmap(QSize(extent, extent) * scale);
        pixmap.setDevicePixelRatio(scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

bool IsDark(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < 128;
}

}  // namespace

std::span<const PictureEntry> PictureTable()
{
    return kToolbarPictures;
}

QString PictureThemeName(int number)
{
    const auto found = std::lower_bound(kToolbarPictures.begin(), kToolbarPictures.end(), number,
                                        [](const PictureEntry& entry, int value) { return entry.Number < value; });
    if (found == kToolbarPictures.end() || found->Number != number)
        return {};
    return QString::fromLatin1(found->ThemeName);
}

QIcon PictureIcon(int number)
{
    const QString name = PictureThemeName(number);
    return name.isEmpty() ? QIcon() : QIcon::fromTheme(name);
}

QIcon ListIcon(ImageList list, int index)
{
    switch (list) {
    case ImageList::Toolbar16: return PictureIcon(index);
    case ImageList::Buttons:
        if (index < 0 || index >= static_cast<int>(kButtonPictures.size()))
            return {};
        return ThemeIcon(kButtonPictures[static_cast<size_t>(index)]);
    case ImageList::Checkboxes:
        if (index < 0 || index >= kCheckboxCount)
            return {};
        return CheckboxIcon(index);
    case ImageList::OutlookFolders:
        if (index < 0 || index >= static_cast<int>(kOutlookFolderPictures.size()))
            return {};
        return ThemeIcon(kOutlookFolderPictures[static_cast<size_t>(index)]);
    }
    return {};
}

int ListCount(ImageList list)
{
    switch (list) {
    case ImageList::Toolbar16: return kToolbarPictures.back().Number + 1;
    case ImageList::Buttons: return static_cast<int>(kButtonPictures.size());
    case ImageList::Checkboxes: return kCheckboxCount;
    case ImageList::OutlookFolders: return static_cast<int>(kOutlookFolderPictures.size());
    }
    return 0;
}

void SetUpIconTheme(const QPalette& palette)
{
    QStringList paths = QIcon::themeSearchPaths();
    for (const QString& folder :
         QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, "icons", QStandardPaths::LocateDirectory)) {
        if (!paths.contains(folder))
            paths.append(folder);
    }
    QIcon::setThemeSearchPaths(paths);
    QIcon::setFallbackThemeName("hicolor");
    QIcon::setThemeName(IsDark(palette) ? "breeze-dark" : "breeze");
}
