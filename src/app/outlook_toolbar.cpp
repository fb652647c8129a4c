#include "app/outlook_toolbar.h"

#include "app/component_registration.h"
#include "foundation/product_registry.h"
#include "foundation/text.h"

namespace {

constexpr char kRegistered[] = "OutlookToolbarRegistered";
constexpr char kExplorer[] = "OutlookToolbarExplorer";
constexpr char kInspectors[] = "OutlookToolbarInspectors";

}  // namespace

bool GetOutlookToolbarRegistered()
{
    return TextToBoolDef(ProductRegRead(kRegistered), false);
}

void SetOutlookToolbarExplorer(bool value)
{
    ProductRegWrite(kExplorer, BoolToText(value));
    if (value == GetOutlookToolbarRegistered())
        return;
    RegisterQVNDLLs(true, RegisterToolbarAddIn, value);
}

bool GetOutlookToolbarInspectors()
{
    return TextToBoolDef(ProductRegRead(kInspectors), true);
}

void SetOutlookToolbarInspectors(bool value)
{
    ProductRegWrite(kInspectors, BoolToText(value));
}
