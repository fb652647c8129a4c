#include "addin/toolbar_values.h"

#include "foundation/product_registry.h"
#include "foundation/registry.h"
#include "foundation/text.h"

QString ToolbarRegRead(const QString& name)
{
    return VendorRegRead(ProductRegistry::kProduct, {}, name);
}

void ToolbarRegWrite(const QString& name, const QString& value)
{
    VendorRegWrite(ProductRegistry::kProduct, {}, name, value);
}

void VendorRegWriteBool(const QString& name, bool value)
{
    ToolbarRegWrite(name, BoolToText(value));
}

void VendorRegWriteInt(const QString& name, int value)
{
    ToolbarRegWrite(name, QString::number(value));
}

bool VendorRegReadBoolDef(const QString& name, bool fallback)
{
    return TextToBoolDef(ToolbarRegRead(name), fallback);
}

int OutlookVersionClass(const QString& versionText)
{
    if (versionText.isEmpty())
        return 0;
    if (versionText.size() <= 2)
        return 3;
    if (versionText.startsWith(u"10"))
        return 2;
    if (versionText.startsWith(u'7') || versionText.startsWith(u'8') || versionText.startsWith(u'9'))
        return 1;
    if (versionText.startsWith(u"11"))
        return 3;
    if (versionText.startsWith(u"12"))
        return 4;
    if (versionText.startsWith(u"14"))
        return 5;
    return 6;
}

bool UseForRibbon(int versionClass)
{
    return versionClass >= 1 && versionClass <= 4;
}
