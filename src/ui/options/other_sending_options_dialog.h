#pragma once

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;

/// "Other Sending Options": the editor, automated-message, picture and other sending settings that have no place
/// on the Options dialog's pages. OK writes them into the program's settings records.
class TdlgOptionsSending : public QDialog {
public:
    /// With pages 0 all three pages, with 1 only "Message Editor".
    explicit TdlgOptionsSending(QWidget* owner = nullptr, int pages = 0);

    void accept() override;
    /// The default stationery as it is to be stored: empty for none, a disabled edit or a file that is gone.
    QString DefaultStationery() const;

    QTabWidget* pgcSending;
    QWidget* tabEditor;
    QWidget* tabAutomated;
    QWidget* tabOther;
    QCheckBox* chkOneClickSending;
    QCheckBox* chkShowPreviewBeforeSending;
    QCheckBox* chkCheckSpellingBeforeSending;
    QLineEdit* edtStationeryFolder;
    QPushButton* btnStationeryFolder;
    QLabel* lblStatFile;
    QLineEdit* edtStationeryFile;
    QPushButton* btnStatFile;
    QLineEdit* edtClipArtFolder;
    QPushButton* btnClipArtFolder;
    QSpinBox* spnMaxSendAttempts;
    QLabel* lblResendDelayBefore;
    QSpinBox* spnResendDelay;
    QLabel* lblResendDelayAfter;
    QLabel* lblReminderFrequencyBefore;
    QSpinBox* spnReminderFrequency;
    QLabel* lblReminderFrequencyAfter;
    QLabel* lblReminderUpdating;
    QComboBox* cmbReminderUpdating;
    QCheckBox* chkAlwaysShowSendingErrors;
    QCheckBox* chkAddUserIDToHeader;
    QCheckBox* chkUseOutlookTextureBackgrounds;
    QComboBox* cmbXMailer;
    QComboBox* cmbSendTasksFIFO;
    QComboBox* cmbAmazon;
    QLineEdit* edtTempImageFolder;
    QPushButton* btnTempImageFolder;
    QPushButton* btnViewImagesFolder;
    QCheckBox* chkConvertImagesToHTMLFormat;
    QLineEdit* edtHTMLImageFormats;
    QPushButton* btnResetFormats;
    QCheckBox* chkResizeLargeImages;
    QSpinBox* spnJPEGQuality;
    QCheckBox* chkCopyAllImages;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void UpdateDependentControls();
    void ChooseStationery();
    void ChooseFolder(QLineEdit* edit, bool startAtEdit);

    bool m_shown = false;
    /// The folders as their getters showed them, so that an untouched default is not stored as a chosen folder.
    QString m_shownStationeryFolder;
    QString m_shownClipArtFolder;
    QString m_shownImagesFolder;
};

/// "Other Sending Options": with pages 0 all three pages, with 1 only "Message Editor", which is made active.
void ShowOtherSendingOptions(QWidget* owner, int pages);
