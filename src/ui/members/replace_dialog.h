#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLabel;
class QWidget;
class TLinkLabel;
struct ConditionEditors;

/// "Update Field of Members": sets one member field to a value, or replaces a text inside it, for the selected
/// members or all members, optionally only where another field meets a condition. The batch run calls
/// UpdateCurrentMember for every member while the dialog lives.
class TdlgReplace : public QDialog {
public:
    enum Mode { UpdateField = 0, ReplaceText = 1, NoMode = 2 };

    explicit TdlgReplace(QWidget* owner = nullptr);
    ~TdlgReplace() override;

    /// Shows the dialog in the mode (NoMode lets the remembered one stand) for the selected count; true on OK.
    bool Execute(int mode, qint64 selectedCount);
    bool AllMembersChosen() const;
    int GetMode() const;
    /// Applies the dialog's operation to the members table's current record; raises for a failed change.
    void UpdateCurrentMember();

    QLabel* lblHeading;
    QComboBox* cmbAction;
    QComboBox* cmbSelection;
    QWidget* pnlUpdateField;
    QComboBox* cmbSetFieldField;
    QWidget* pnlReplaceText;
    QComboBox* cmbReplaceTextInField;
    QCheckBox* chkOnlyIf;
    QComboBox* cmbOnlyIfField;
    QComboBox* cmbOnlyIfEvaluator;
    QCheckBox* chkAppendData;
    QCheckBox* chkMatchCase;
    QCheckBox* chkMatchEntireField;
    TLinkLabel* lnkEditCustomFields;
    QDialogButtonBox* btnButtons;

    /// The value editors: the new value of "Update Field", the find and new values of "Replace Text", the condition.
    const ConditionEditors& SetValueEditors() const;
    const ConditionEditors& FindValueEditors() const;
    const ConditionEditors& NewValueEditors() const;
    const ConditionEditors& ConditionValueEditors() const;

protected:
    void showEvent(QShowEvent* event) override;
    void accept() override;
    void done(int result) override;

private:
    struct Parts;

    void FillFieldLists();
    void UpdateControls();
    void EvaluatorChanged();
    void EditCustomFields();
    void ReadSettings();
    void WriteSettings();

    std::unique_ptr<Parts> m_parts;
    qint64 m_selectedCount = 0;
    int m_mode = NoMode;
    bool m_updating = false;
};

/// The one dialog of the main window's Replace and Update Field commands.
TdlgReplace& ReplaceDialog();
struct ReplaceDialogAnswer;
/// Shows that dialog for the main window's command (mode 0 updates a field, 2 lets the remembered choice stand) and
/// gives the batch run its update of each member.
ReplaceDialogAnswer RunReplaceDialog(int mode, qint64 selectedCount);
