#include "requests/web_forms.h"
