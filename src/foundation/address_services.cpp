#include "foundation/address_services.h"

#include "foundation/email_address.h"

AddressServices::AddressServices()
    : IsValidEmailAddress([](const QString& text) { return LooksLikeEmailAddress(text); }),
      HasPersonalizationField([](const QString& text) {
          const qsizetype first = text.indexOf(u'%');
          return first >= 0 && text.indexOf(u'%', first + 1) > first;
      })
{
}
