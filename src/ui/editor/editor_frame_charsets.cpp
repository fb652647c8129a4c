// The editor frame's character set: the one the message is sent in, the choice from the encoding menu, and the
// Auto-Set switch that lets the document's own set decide.

#include "app/program_settings.h"
#include "compose/editor_content.h"
#include "foundation/debug_log.h"
#include "foundation/hourglass.h"
#include "foundation/html_text.h"
#include "platform/program_state.h"
#include "sending/delivery_settings.h"
#include "ui/editor/editor_action_list.h"
#include "ui/editor/editor_frame.h"
#include "ui/editor/editor_frame_private.h"
#include "ui/editor/html_control.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

namespace {

// "Auto-Set" names the AlwaysSpecifyCharSet switch and not a character set, so each method here
// tests for it, in either case, before it treats a name as one.
bool IsAutoSet(const QString& charSet)
{
    return charSet.compare(QLatin1String("Auto-Set"), Qt::CaseInsensitive) == 0;
}

}  // namespace

// With the switch on, an HTML document that is ready and names its own set wins even over a stored
// choice: with iso-8859-2 stored and utf-8 in the document the answer is utf-8, and with the
// switch off iso-8859-2. An empty result means that no set is fixed yet.
QString TfraEditor::GetCharSet()
{
    TDeliverySettings& delivery = Instance<TDeliverySettings>();
    // A stored "Auto-Set" is turned into the switch here; "-" then tells the ready pass that no
    // set is waiting.
    if (IsAutoSet(d->CharSet)) {
        delivery.AlwaysSpecifyCharSet = true;
        d->CharSet.clear();
        d->PendingCharSet = QStringLiteral("-");
    }
    const bool autoSet = delivery.AlwaysSpecifyCharSet;
    const bool ready = IsDocumentReady();
    QString result = d->CharSet;
    if (autoSet && HTMLMode && ready && !d->Html->CharSet().isEmpty()) {
        result = d->Html->CharSet();
    } else if (autoSet && result.isEmpty()) {
        if (!ready)
            result.clear();
        else if (HTMLMode)
            result = d->Html->CharSet().isEmpty() ? d->Html->DefaultCharSet() : d->Html->CharSet();
        else
            result = d->Html->DefaultCharSet();
    }
    if (result.compare(QLatin1String("Unicode"), Qt::CaseInsensitive) == 0)
        result = autoSet ? d->Html->DefaultCharSet() : QString();
    return result;
}

void TfraEditor::SetCharSet(const QString& charSet)
{
    // "_Get" is the mark in PendingCharSet that makes the ready pass read the document's set, so
    // it must never be stored as a choice.
    if (charSet == QLatin1String("_Get") || IsAutoSet(charSet))
        return;
    const QString chosen = charSet.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0 ? QString() : charSet;
    d->CharSet = chosen;
    // An empty string is a real pending value, the default set; only "-" means that nothing waits.
    // The ready pass calls this method again with the value kept here.
    d->PendingCharSet = chosen;
    if (!IsDocumentReady())
        return;
    d->PendingCharSet = QStringLiteral("-");
    Instance<TDeliverySettings>().OverrideCharSet = d->CharSet;
    d->Html->SetCharSet(d->CharSet.isEmpty() ? d->Html->DefaultCharSet() : d->CharSet);
    DropSourceCache();
}

void TfraEditor::Private::FillEncodingMenu()
{
    const auto hourglass = ShowHourglass();
    QMenu& menu = Actions->Menu(QStringLiteral("popEncoding"));
    menu.clear();
    // Clearing the menu removes its actions but not the groups, which are its children too;
    // without this, one more would stay behind at each opening.
    for (QActionGroup* group : menu.findChildren<QActionGroup*>())
        delete group;
    auto* group = new QActionGroup(&menu);
    group->setExclusive(true);

    QList<CharSetEntry> entries = {{TfraEditor::tr("Automatic"), QStringLiteral("Auto-Set"), false}, {{}, {}, true}};
    entries += ReadCharSetList(CharSetListFile());
    const bool autoSet = Instance<TDeliverySettings>().AlwaysSpecifyCharSet;
    const QString current = Frame.GetCharSet();
    for (const CharSetEntry& entry : entries) {
        if (entry.Separator) {
            menu.addSeparator();
            continue;
        }
        QAction* item = menu.addAction(entry.Caption);
        item->setToolTip(entry.CharSet);
        item->setData(entry.CharSet);
        item->setCheckable(true);
        group->addAction(item);
        const bool isAutoSet = IsAutoSet(entry.CharSet);
        if (isAutoSet)
            item->setChecked(autoSet);
        else if (!autoSet && (entry.CharSet.compare(current, Qt::CaseInsensitive) == 0 ||
                              (entry.CharSet.isEmpty() && current.isEmpty())))
            item->setChecked(true);
        // The handler keeps its own copy, because the entries are gone when this method returns.
        const QString hint = entry.CharSet;
        QObject::connect(item, &QAction::triggered, &Frame, [this, hint] { DoSetEncoding(hint); });
    }
}

void TfraEditor::Private::DoSetEncoding(const QString& hint)
{
    const QString charSet = hint.compare(QLatin1String("Default"), Qt::CaseInsensitive) == 0 ? QString() : hint;
    AddToDebugLog("tbiSetCharSet", "Set to: %s (%s)", CharSet, charSet);
    TDeliverySettings& delivery = Instance<TDeliverySettings>();
    // Choosing Auto-Set changes only the switch; the stored set stays and counts again once the
    // switch is off.
    if (IsAutoSet(charSet)) {
        delivery.AlwaysSpecifyCharSet = true;
    } else {
        delivery.AlwaysSpecifyCharSet = false;
        Frame.SetCharSet(charSet);
        // The flag makes GetMessageBody write non-ASCII characters as entities. The default set
        // and unicode leave it as it was, unless IsWesternCharset accepts them.
        if (IsWesternCharset(charSet))
            SourceCodePreservation = true;
        else if (!charSet.isEmpty() && charSet.compare(QLatin1String("unicode"), Qt::CaseInsensitive) != 0)
            SourceCodePreservation = false;
    }
    AddToDebugLog("tbiSetEncodingClick", "HTMLEditor.SourceCodePreservation=%s",
                  SourceCodePreservation ? "True" : "False");
    if (Host.OnUpdateHeading)
        Host.OnUpdateHeading(Frame);
}
