#pragma once

#include "ui/options/options_page.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class TLinkLabel;

/// "Commands": the words that make a message a subscribe, unsubscribe or modify request, the words to ignore, the
/// addresses that stand for a command, and what the information commands may return.
class OptionsCommandsPage : public OptionsPage {
public:
    explicit OptionsCommandsPage(OptionsDialogContext& context);

    QString Caption() const override { return "Commands"; }
    QString HelpTopic() const override { return "index26.htm"; }
    void Load() override;
    void WriteBack(OptionsWriteBack piece) override;
    QList<QWidget*> WidthFollowers() const override;

    /// Shows the working lists of the three kinds of request in their edits; with onlyEmpty only in the edits that
    /// are empty.
    void ShowSynonymTexts(bool onlyEmpty);

    QGroupBox* grpSynonyms;
    QLineEdit* edtShowSubSyns;
    QPushButton* btnsubsynonyms;
    QLineEdit* edtShowUnsubSyns;
    QPushButton* btnunsubsynonyms;
    QLineEdit* edtShowModSyns;
    QPushButton* btnModifySyns;
    TLinkLabel* lnkIgnoreWords;
    QLineEdit* edtSubscribeAddress;
    QLineEdit* edtUnsubscribeAddress;
    QGroupBox* grpInformation;
    QCheckBox* chkAllowSubscribeInfo;
    QCheckBox* chkAllowGroupInfo;
    QPushButton* btnRemoteAdmin;

private:
    struct ListEdit {
        OptionsList List;
        QLineEdit* Display;  ///< Null for a list without one.
        QString Caption;
        int Options;
        QString Heading;
    };
    void EditList(const ListEdit& edit);
};

std::unique_ptr<OptionsPage> MakeCommandsPage(OptionsDialogContext& context);
