#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class TLinkLabel;

/// "Find Member": up to four field criteria, to locate one member or to hand the first to the main window's search.
class TdlgFindRecord : public QDialog {
public:
    static constexpr int kFound = 1001;
    static constexpr int kFindAll = 1002;

    explicit TdlgFindRecord(QWidget* owner = nullptr);

    QComboBox* cmbField1;
    QLineEdit* edtField1;
    TLinkLabel* lnkMore;
    QWidget* pnlMore;
    QComboBox* cmbField2;
    QLineEdit* edtField2;
    QComboBox* cmbField3;
    QLineEdit* edtField3;
    QComboBox* cmbField4;
    QLineEdit* edtField4;
    QCheckBox* chkAllowPartialMatches;
    QPushButton* btnFind;
    QPushButton* btnFindAll;
    QPushButton* btnCancel;

private:
    void TextChanged();
    void Find();
    void FindAll();
    void Remember();
    void ShowMore();
};

/// 1 when "Find" made the member current, 2 when "Find All" handed the search to the main window, 0 otherwise.
int PromptToFindMember();
