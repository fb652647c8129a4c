#pragma once

#include "exchange/member_list_choices.h"

#include <QListWidget>
#include <QStringList>

#include <optional>

class QBoxLayout;
class QRadioButton;
class TLinkLabel;

// The parts that the export and print dialogs share: the field list in two columns with its links, the member
// choice by the main window's display and selection, and the IDs of the selected members.

/// The export fields as a check list in two columns: the first half of the entries down the left, the rest down the
/// right. It is as tall as its rows, so that the columns never wrap into a third.
class TFieldCheckList : public QListWidget {
public:
    explicit TFieldCheckList(QWidget* parent = nullptr);

    /// "1" for each ticked entry, "0" for the others.
    QString CheckedStates() const;
    /// Entries beyond the text are ticked.
    void SetCheckedStates(const QString& states);
    ExportFieldSet FieldSet() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int RowHeight() const;
    int RowsPerColumn() const;
};

/// "Select All" and "Deselect All" under a field list, named lnkSelectAll and lnkDeselectAll.
QBoxLayout* AddFieldListLinks(TFieldCheckList& list, QWidget* owner);

/// The main window's display mode and the number of members selected in its grid.
MemberListWindow CurrentMemberListWindow();

/// The three radio buttons of the member choice, enabled and preselected as the window allows.
struct MemberChoiceButtons {
    QRadioButton* All = nullptr;
    QRadioButton* Displayed = nullptr;
    QRadioButton* Selected = nullptr;

    void Apply(const MemberListWindow& window, bool displayedLastTime) const;
    MemberListChoice Choice() const;
};

/// The IDs (Index) of the members selected in the main window's grid; nothing when collecting them failed, found
/// none or was cancelled.
std::optional<QStringList> CollectSelectedMemberIds();

class MemberListFileExport;

/// Where the dialogs hand their export or print run: in the program MemberListFileExport, which runs it; a test
/// provides one that records the run instead.
class MemberListExporter {
public:
    using Standby = MemberListFileExport;

    virtual ~MemberListExporter() = default;
    /// True when the run wrote its file or printed.
    virtual bool Run(const MemberListExport& run) = 0;
};

/// The run through ExportMemberList (exchange/member_export.h).
class MemberListFileExport : public MemberListExporter {
public:
    bool Run(const MemberListExport& run) override;
};
bool RunMemberListExport(const MemberListExport& run);
/// Runs it for the chosen members: for the selected ones their IDs are collected first, and when that fails nothing
/// runs. False when it did not run.
bool RunMemberListExport(MemberListExport run, MemberListChoice choice);
