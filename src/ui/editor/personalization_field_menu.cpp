#include "ui/editor/personalization_field_menu.h"

#include "compose/personalization_fields.h"
#include "compose/personalization_tokens.h"
#include "database/member_field_catalogue.h"
#include "foundation/settings/request_settings.h"
#include "members/custom_fields.h"
#include "platform/program_state.h"

#include <QAction>
#include <QMenu>

namespace {

namespace Flag = PersonalizationFieldFlag;

/// "caption (token)", the token as the item's hint and what OnField receives.
void AddField(QMenu& menu, const PersonalizationFieldMenu& options, const QString& caption, const QString& token)
{
    QAction* item = menu.addAction(caption + " (" + token + ')');
    item->setStatusTip(token);
    item->setToolTip(token);
    item->setData(token);
    QObject::connect(item, &QAction::triggered, &menu, [onField = options.OnField, token] {
        if (onField)
            onField(token);
    });
}

void AddMemberField(QMenu& menu, const PersonalizationFieldMenu& options, const char* fieldName)
{
    const QString name = QString::fromLatin1(fieldName);
    AddField(menu, options, FieldNameToDisplayName(name), MakeFieldToken(name));
}

void AddCommand(QMenu& menu, const PersonalizationFieldMenu& options, const QString& caption, int tag,
                const QString& objectName)
{
    QAction* item = menu.addAction(caption);
    item->setObjectName(objectName);
    item->setData(tag);
    QObject::connect(item, &QAction::triggered, &menu, [onCommand = options.OnCommand, tag] {
        if (onCommand)
            onCommand(tag);
    });
}

/// A sub-menu of names, usable only when it has some.
QMenu* AddNames(QMenu& menu, const QString& caption, const QString& objectName)
{
    QMenu* names = menu.addMenu(caption);
    names->setObjectName(objectName);
    return names;
}

void EnableByContent(QMenu& names)
{
    names.menuAction()->setEnabled(!names.actions().isEmpty());
}

}  // namespace

void BuildPersonalizationFieldMenu(QMenu& menu, const PersonalizationFieldMenu& options)
{
    menu.clear();
    for (QMenu* names : menu.findChildren<QMenu*>(Qt::FindDirectChildrenOnly))
        delete names;
    LoadCustomFieldNames();
    const quint8 flags = options.Flags;
    if (flags & Flag::Acknowledgement) {
        AddField(menu, options, "Processing Summary", "%Result%");
        if (Instance<TAutomatedMessages>().IsLocalized())
            AddField(menu, options, "English Processing Summary", "%ResultInEnglish%");
    }
    if (flags & Flag::Group)
        AddField(menu, options, "Group", "%Group%");
    menu.addSeparator();
    AddField(menu, options, "Email", "%Email%");
    AddField(menu, options, "First Name", "%FirstName%");
    AddField(menu, options, "Last Name", "%LastName%");
    AddField(menu, options, "Full Name", "%FullName%");
    if (flags & Flag::Member) {
        AddMemberField(menu, options, "Title");
        AddField(menu, options, "Company", "%Company%");
    }
    AddField(menu, options, "Date", "%Date%");

    if (flags & Flag::Member) {
        QMenu* address = AddNames(menu, "Address Fields", "mnuAddressFields");
        AddField(*address, options, "Full Postal Address", "%PostalAddress%");
        address->addSeparator();
        for (const char* field : {"Address", "City", "State", "ZIP", "Country"})
            AddMemberField(*address, options, field);
        address->addSeparator();
        for (const char* field : {"Phone", "Mobile", "Fax"})
            AddMemberField(*address, options, field);

        QMenu* custom = AddNames(menu, "Custom Fields", "mnuCustomFields");
        for (const QString& name : CustomFieldNameList())
            AddField(*custom, options, name, MakeFieldToken(name));
        EnableByContent(*custom);
    }
    if ((flags & Flag::ImportColumns) && !options.Fields.isEmpty()) {
        QMenu* columns = AddNames(menu, "File Fields", "mnuFileFields");
        for (const QString& column : options.Fields)
            if (const QString name = QString(column).replace(u' ', u'_').trimmed(); !name.isEmpty())
                AddField(*columns, options, column, "%Column:" + name + u'%');
        EnableByContent(*columns);
    }
    if (flags & Flag::Available) {
        if (const QStringList tokens = WithoutConditionEntries(options.Fields); !tokens.isEmpty()) {
            QMenu* available = AddNames(menu, "Other Available Fields", "mnuOtherAvailableFields");
            for (const QString& token : tokens)
                AddField(*available, options, TokenToFieldKey(token), token);
        }
    }

    AddCommand(menu, options, "Other Fields...", PersonalizationMenuCommand::OtherFields, "actOtherFields");
    menu.addSeparator();
    if (options.ShowConditional)
        AddCommand(menu, options, "Insert Conditional Text...", PersonalizationMenuCommand::ConditionalText,
                   "actInsertConditionalText");
    if (options.ShowAttachFile)
        AddCommand(menu, options, "Attach Personalized File...", PersonalizationMenuCommand::AttachPersonalizedFile,
                   "actAttachPersonalizedFile");
}
