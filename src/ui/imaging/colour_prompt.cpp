#include "ui/imaging/colour_prompt.h"

#include "imaging/custom_colours.h"
#include "imaging/global_settings.h"
#include "imaging/library_context.h"

#include <QColorDialog>

namespace {

QColor ToQColor(TColor color)
{
    const TRGB rgb = TColorToRGB(color);
    return QColor(rgb.r, rgb.g, rgb.b);
}

TColor FromQColor(const QColor& color)
{
    const QColor rgb = color.toRgb();
    return static_cast<TColor>(rgb.red()) | static_cast<TColor>(rgb.green()) << 8 |
           static_cast<TColor>(rgb.blue()) << 16;
}

}  // namespace

bool PromptForColor(TColor& color)
{
    // The dialog's custom colours are shared by every colour dialog of the program, as the settings' text is by every
    // caller: they are set before the dialog is made, which reads them then. A prompt has no picture or view to ask:
    // the custom colours are the current context's.
    TPVPictavoGlobalSettings& settings = CurrentLibraryContext().Settings();
    CustomColours empty;
    empty.fill(0xFFFFFF);
    const QString& stored = settings.ColorDialogCustomColors;
    const CustomColours colours = ReadCustomColours(stored.isEmpty() ? DefaultCustomColoursText() : stored, empty);
    for (int slot = 0; slot < kCustomColourCount; ++slot)
        QColorDialog::setCustomColor(slot, ToQColor(colours[slot]));

    QColorDialog dialog;
    dialog.setObjectName("dlgColor");
    dialog.setOption(QColorDialog::DontUseNativeDialog);
    dialog.setCurrentColor(ToQColor(color));
    const bool chosen = dialog.exec() == QDialog::Accepted;

    CustomColours defined;
    for (int slot = 0; slot < kCustomColourCount; ++slot)
        defined[slot] = FromQColor(QColorDialog::customColor(slot));
    settings.ColorDialogCustomColors = CustomColoursText(defined);
    if (chosen)
        color = FromQColor(dialog.selectedColor());
    return chosen;
}
