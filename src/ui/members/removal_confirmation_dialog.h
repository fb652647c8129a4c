#pragma once

#include <QDialog>
#include <QString>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QPushButton;

/// "Confirm Removal": how members are to be removed, and whether to acknowledge or ask the members to confirm.
class TdlgRemovalConfirmation : public QDialog {
public:
    /// For count members; the name is the single member's, or empty.
    TdlgRemovalConfirmation(QWidget* owner, qint64 count, const QString& name);

    /// The removal action of the chosen reason: -9, -1 or 9.
    int Action() const;

    QLabel* lblHeading;
    QLabel* lblReason;
    QComboBox* cmbReason;
    QLabel* lblNote;
    QLabel* lblOptions;
    QCheckBox* chkSendAcknowledgement;
    QCheckBox* chkRequireConfirmation;
    QCheckBox* chkDontShowAgain;
    QDialogButtonBox* btnButtons;
    QPushButton* btnYes;
    QPushButton* btnNo;

protected:
    void showEvent(QShowEvent* event) override;

private:
    /// Enables the option boxes for the chosen reason and writes its note.
    void ReasonChanged();
    void Confirmed();

    qint64 m_count;
    bool m_ackEnabled = false;
    bool m_confirmEnabled = false;
};

/// The removal action that the user chose for count members (-9, -1 or 9), or -999 for No. One member is removed
/// by administrator deletion without asking while the dialog was turned off for that.
int PromptToConfirmRemoval(QWidget* owner, qint64 count, const QString& name);
