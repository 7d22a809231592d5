// The hit record shared by the damage sources and the damage routines.
#include "combat/weap.h"

_HIT_RECORD weap_HitRecord;
