#include "ui/options/page_controls.h"

#include "ui/options/option_bindings.h"
#include "ui/options/options_page.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFileInfo>
#include <QPushButton>

void BindMessageFileBox(OptionBindings& bindings, OptionsDialogContext& context, const MessageFileBox& box)
{
    bool& setting = *box.Setting;
    const std::function<QString()> file = box.MessageFile;
    bindings.BindFlag(
        box.Box, [&setting, file] { return setting && QFileInfo::exists(file()); },
        [&setting](bool on) { setting = on; });
    QObject::connect(box.Box, &QCheckBox::toggled, box.Box, [&context, box](bool on) {
        if (box.EditButton)
            box.EditButton->setEnabled(on);
        if (on && context.Loaded())
            box.Edit();
        context.UpdateTabPictures();
    });
    if (box.EditButton) {
        box.EditButton->setEnabled(false);
        QObject::connect(box.EditButton, &QAbstractButton::clicked, box.EditButton, [edit = box.Edit] { edit(); });
    }
}

void PadPageButtons(QWidget& page)
{
    for (QPushButton* button : page.findChildren<QPushButton*>())
        button->setMinimumWidth(button->sizeHint().width() + 16);
}
