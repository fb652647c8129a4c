#pragma once

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;

/// The kinds of link, as the type list orders them.
enum class LinkType { Email = 0, Web = 1, SecureWeb = 2 };

/// "Insert Link": the type, the target and, for a new link, the text shown; an e-mail link may carry a subject.
class TdlgInsertLink : public QDialog {
public:
    explicit TdlgInsertLink(QWidget* owner);

    /// The link goes onto what is selected in the message, so the dialog asks for no text.
    void UseSelectedText();
    /// Shows an existing link's address: its subject apart, and its type.
    void SetLinkTarget(const QString& href);
    /// The address of the link; empty when it has none. Raises EError for an address that does not suit the type.
    QString GetLinkHref() const;
    /// The text to show; empty while the selected text is used.
    QString GetLinkText() const;
    /// The target without its scheme; an address that does not suit the type is cleared, and raises EError when
    /// asked.
    QString GetLinkAddress(bool raiseErrors) const;
    LinkType GetLinkType() const;

    QLineEdit* edtLinkText;
    QComboBox* cmbLinkType;
    QLineEdit* edtLinkTo;
    QLabel* lblMailToSubject;
    QLineEdit* edtMailToSubject;

    void accept() override;
    /// Keeps the fields for the next link, however the dialog closes.
    void done(int result) override;

private:
    QString TargetWithoutScheme() const;
    void DetectType();
    void TypeChosen();
    void UpdateSubject();
};

/// What the editor asks of the link dialog, and what it gets back.
struct LinkRequest {
    bool UseSelectedText = false;  ///< the caret is on a link or something is selected
    QString ExistingHref;          ///< the address of the link at the caret
    QString Href;                  ///< on OK: the address
    QString Text;                  ///< on OK: the text to show; empty with the selected text
};

/// Shows the link dialog; true on OK with an address.
bool PromptForLink(QWidget* owner, LinkRequest& request);
