#include "ui/controls/address_combo.h"

#include "foundation/address_history.h"
#include "foundation/debug_log.h"
#include "ui/controls/ask_email_dialog.h"
#include "ui/controls/ask_email_list_dialog.h"
#include "ui/controls/icons.h"

#include <QComboBox>
#include <QPointer>

namespace {

// Pictures of the toolbar set.
constexpr int kEditPicture = 30;
constexpr int kNonePicture = 197;
constexpr int kAddressPicture = 10;

QStringList EntriesOf(const QComboBox& combo)
{
    QStringList entries;
    for (int i = 0; i < combo.count(); ++i)
        entries.append(combo.itemText(i));
    return entries;
}

void SetEntries(QComboBox& combo, const QStringList& entries, int selected)
{
    const QSignalBlocker quiet(combo);
    combo.clear();
    combo.addItems(entries);
    DrawEmailAddressComboItems(combo);
    combo.setCurrentIndex(selected);
    if (selected < 0 && combo.isEditable())
        combo.setEditText({});
}

}  // namespace

void SetEmailAddressCombo(QComboBox& combo, const TSmtpAddress& address)
{
    constexpr auto tag = "_SetEmailAddressCombo";
    AddToDebugLog(tag, "Set to: " + address.GetDisplayText());
    QStringList entries = EntriesOf(combo);
    const int selected = PutAddressOnTop(entries, address);
    if (selected >= 0)
        SetEntries(combo, entries, selected);
    AddToDebugLog(tag, "Is now: " + combo.currentText());
}

void LoadEmailAddressCombo(QComboBox& combo, const TSmtpAddress& current, const QString& historyFile,
                           bool withEditEntry, bool withNoneEntry)
{
    QStringList entries = AddressEntries(EntriesOf(combo));
    if (QStringList read; ReadAddressHistory(historyFile, read))
        entries = read;
    if (withNoneEntry)
        entries.append(AddressHistory::NoneEntry);
    const int selected = PutAddressOnTop(entries, current);
    if (withEditEntry)
        entries.append(AddressHistory::EditEntry);
    SetEntries(combo, entries, selected);
}

TSmtpAddress GetEmailAddressFromCombo(const QComboBox& combo)
{
    return AddressOfEntry(combo.currentText().trimmed());
}

bool AskEmailAddressForCombo(QWidget* owner, QComboBox& combo, const TSmtpAddress& defaultAddress,
                             const QString& historyFile, const QString& prompt)
{
    TSmtpAddress address = GetEmailAddressFromCombo(combo);
    if (address.IsEmpty())
        address = defaultAddress;
    if (!AskEmailAddress(owner ? owner : combo.window(), prompt, address))
        return false;
    SetEmailAddressCombo(combo, address);
    WriteAddressHistory(historyFile, EntriesOf(combo));
    return true;
}

bool EditEmailAddressComboList(QComboBox& combo, const TSmtpAddress& current, const QString& historyFile,
                               bool withEditEntry, bool withNoneEntry)
{
    QStringList list = AddressEntries(EntriesOf(combo));
    const bool edited =
        AskEmailAddressList(combo.window(), list, {.Prompt = "Edit your address list:", .OfferCheck = true}) &&
        WriteAddressHistory(historyFile, list);
    if (edited)
        LoadEmailAddressCombo(combo, current, historyFile, withEditEntry, withNoneEntry);
    else
        SetEmailAddressCombo(combo, current);  // "Edit Addresses..." gives the box back its address
    return edited;
}

void DrawEmailAddressComboItems(QComboBox& combo)
{
    for (int i = 0; i < combo.count(); ++i) {
        const QString text = combo.itemText(i);
        const int picture = text == AddressHistory::EditEntry   ? kEditPicture
                            : text == AddressHistory::NoneEntry ? kNonePicture
                            : text.trimmed().isEmpty()          ? Picture::None
                                                                : kAddressPicture;
        combo.setItemIcon(i, PictureIcon(picture));
    }
}

void ConnectEditAddressesEntry(QComboBox& combo, const QString& historyFile, bool withNoneEntry)
{
    // The address before the choice, which the box shows again after the edit.
    auto previous = std::make_shared<TSmtpAddress>(GetEmailAddressFromCombo(combo));
    QObject::connect(&combo, &QComboBox::activated, &combo,
                     [box = QPointer<QComboBox>(&combo), historyFile, withNoneEntry, previous](int index) {
                         if (!box)
                             return;
                         if (box->itemText(index) == AddressHistory::EditEntry)
                             EditEmailAddressComboList(*box, *previous, historyFile, true, withNoneEntry);
                         else
                             *previous = GetEmailAddressFromCombo(*box);
                     });
}
