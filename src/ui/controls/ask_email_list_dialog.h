#pragma once

#include <QDialog>
#include <QPlainTextEdit>
#include <QStringList>

class QCheckBox;
class QLabel;
class QPushButton;

/// The text box of the address list: whatever is pasted into it, by keys, menu or button, becomes address lines.
class AddressListEdit : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

    bool FreeText = false;
    /// Adds lines after the text.
    void AppendLines(const QStringList& lines);

protected:
    void insertFromMimeData(const QMimeData* source) override;
};

/// "Specify E-mail Addresses...": a list of addresses, one a line, typed, pasted, loaded or collected.
class AskEmailListDialog : public QDialog {
public:
    explicit AskEmailListDialog(bool freeText, bool offerCheck, QWidget* owner = nullptr);

    QLabel* lblPrompt;
    AddressListEdit* memEmails;
    QPushButton* btnPaste;
    QPushButton* btnLoad;
    QPushButton* btnGetEmails;
    QPushButton* btnMembers;
    QCheckBox* chkCheckAddresses;
};

struct AddressListPrompt {
    QString Prompt;
    bool FreeText = false;        ///< The lines may be any text.
    bool DropRestricted = false;  ///< Leaves out addresses of the excluded domain.
    bool Clean = false;           ///< Keeps only the bare address of each line.
    bool OfferCheck = false;      ///< Offers the check for invalid addresses, which is then on.
};

/// Edits a list of addresses. True when the user chose OK with at least one line in the box; the list is then what
/// the lines give: checked, with the rejected ones shown, or else taken as typed.
bool AskEmailAddressList(QWidget* owner, QStringList& list, const AddressListPrompt& prompt);
/// The same for a comma-separated text; result is the new text on true, else the text unchanged.
bool AskEmailAddressCommaList(QWidget* owner, const QString& text, const AddressListPrompt& prompt, QString& result);
