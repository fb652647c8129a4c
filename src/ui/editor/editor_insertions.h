#pragma once
// What the editor frame puts into a message: stationery, signatures, links, tables, lines, personalization fields and
// conditions.

#include "compose/horizontal_lines.h"

#include <QString>

class HtmlControl;
class TfraEditor;
struct TSendingSignature;

class EditorInsertions {
public:
    /// Adds the part's commands and menus to the frame's command list.
    explicit EditorInsertions(TfraEditor& frame);
    ~EditorInsertions() = default;

    void LoadStationeryFile();
    /// Applies the default stationery now; the frame calls it when its document is made and stationery waits.
    void _LoadStationeryFile();
    bool ApplyStationery(const QString& fileName, bool interactive);
    void ApplyCssFile(const QString& fileName, bool withPendingSignature);
    void InsertSignature(const TSendingSignature& signature);
    void InsertLink();
    void InsertPersonalizationItem(int kind);

    // The commands.
    void ChooseStationery();
    void SaveAsStationery();
    void NewTable();
    void TableProperties();
    void InsertLine(LineChoice choice);
    void PersonalizationOptions();
    void Attach();

private:
    /// The style sheet applied to the source, or to a new document of the pending signature; false after telling
    /// the user why not, unless silent.
    bool ApplyCss(const QString& fileName, bool withPendingSignature, const QString* source, bool silent);
    void DropCacheAfterReadyPass();
    void InsertLineOf(const TLineSettings& settings);
    /// Brings a table's or cell's background picture into the message; the source that the table names it by.
    QString AddBackgroundPicture(const QString& path);
    void InsertPersonalizationText(const QString& text);
    void BuildPersonalizeMenu();
    void RebuildLineMenu();
    void AddCommands();
    void AddRules();
    HtmlControl& Html() const;
    bool HtmlReady() const;

    TfraEditor& m_frame;
};
