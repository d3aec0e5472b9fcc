#include "signin/password_forms.h"
